#pragma once

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/position/position_state.h"
#include "records/formats/csa/csa_error.h"

namespace tavlon {

// The position statements of a CSA header, trimmed, as the reader set them aside.
struct CsaPositionStatements {
  // Any statement beginning with P: none at all means the standard start position.
  bool any = false;
  // "P1" to "P9" by their digit (P0 is kept but unused): the text after the label.
  std::array<std::optional<std::string_view>, 10> rows;
  // The first statement beginning "PI".
  std::optional<std::string_view> handicap;
  // Every statement beginning "P+" or "P-", in order.
  std::vector<std::string_view> hands;

  // Sorts one trimmed statement beginning with P into its place.
  void add(std::string_view statement);
};

// The start position at ply 1: the rows, or the standard arrangement less the handicap's
// pieces, then the pieces placed by the hand lines; "00AL" gives its side every piece of the
// whole set that is neither on the board nor in a hand. `side` is the sign of the last side
// line, if any.
std::expected<PositionState, CsaError> csa_start_position(const CsaPositionStatements& statements,
                                                          std::optional<char> side);

}  // namespace tavlon
