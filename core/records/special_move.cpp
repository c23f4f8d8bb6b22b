#include "records/special_move.h"

#include <array>

namespace tavlon {

std::string_view member_name(SpecialKind kind) {
  static constexpr std::array<std::string_view, SPECIAL_KIND_NB> NAMES{
      "INTERRUPT", "RESIGN", "MAX_MOVES", "IMPASSE", "DRAW", "REPETITION_DRAW", "MATE", "NO_MATE", "TIMEOUT",
      "WIN_BY_ILLEGAL_MOVE", "LOSE_BY_ILLEGAL_MOVE", "WIN_BY_DECLARATION", "WIN_BY_DEFAULT", "LOSE_BY_DEFAULT",
      "TRY", "UNKNOWN",
  };
  const auto index = static_cast<std::size_t>(kind);
  return index < NAMES.size() ? NAMES[index] : NAMES.back();
}

}  // namespace tavlon
