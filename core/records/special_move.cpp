/*
 * Maps terminal kinds to and from their member names, and game results to kinds. Both name lookups
 * share one table indexed by the enum's numeric value, so a name and its kind agree only while
 * table and enum keep the same order. The result mapping is separate and one-way.
 */
#include "records/special_move.h"

#include <array>

namespace tavlon {

namespace {

// A missing entry would still compile and leave an empty name at the end.
constexpr std::array<std::string_view, SPECIAL_KIND_NB> SPECIAL_KIND_NAMES{
    "INTERRUPT", "RESIGN", "MAX_MOVES", "IMPASSE", "DRAW", "REPETITION_DRAW", "MATE", "NO_MATE", "TIMEOUT",
    "WIN_BY_ILLEGAL_MOVE", "LOSE_BY_ILLEGAL_MOVE", "WIN_BY_DECLARATION", "WIN_BY_DEFAULT", "LOSE_BY_DEFAULT",
    "TRY", "UNKNOWN",
};

}  // namespace

std::string_view member_name(SpecialKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  // A value outside the enum reads as the last entry, "UNKNOWN".
  return index < SPECIAL_KIND_NAMES.size() ? SPECIAL_KIND_NAMES[index] : SPECIAL_KIND_NAMES.back();
}

std::optional<SpecialKind> special_kind_from_member_name(std::string_view name) {
  for (std::size_t i = 0; i < SPECIAL_KIND_NAMES.size(); ++i) {
    // "RESIGN" matches at index 1, which is SpecialKind::Resign.
    if (SPECIAL_KIND_NAMES[i] == name) return SpecialKind(static_cast<uint8_t>(i));
  }
  return std::nullopt;
}

SpecialKind result_to_special_kind(GameResult result) {
  switch (result) {
    case GameResult::BlackWin:
    // The winner is dropped here, so a caller must keep the result beside the kind.
    case GameResult::WhiteWin: return SpecialKind::Resign;
    case GameResult::DrawByRepetition: return SpecialKind::RepetitionDraw;
    case GameResult::BlackWinByDeclaration:
    case GameResult::WhiteWinByDeclaration: return SpecialKind::WinByDeclaration;
    case GameResult::DrawByMaxPlies: return SpecialKind::MaxMoves;
    case GameResult::BlackWinByForfeit:
    case GameResult::WhiteWinByForfeit: return SpecialKind::WinByDefault;
    case GameResult::DrawByImpasse: return SpecialKind::Impasse;
    case GameResult::BlackWinByIllegalMove:
    case GameResult::WhiteWinByIllegalMove: return SpecialKind::WinByIllegalMove;
    case GameResult::BlackWinByTimeout:
    case GameResult::WhiteWinByTimeout: return SpecialKind::Timeout;
    case GameResult::BlackWinByTryRule:
    case GameResult::WhiteWinByTryRule: return SpecialKind::Try;
    case GameResult::Error:
    case GameResult::Invalid:
    case GameResult::Paused: break;
  }
  // Reached by the three results above and by a value outside the enum.
  return SpecialKind::Interrupt;
}

}  // namespace tavlon
