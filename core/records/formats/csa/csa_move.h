#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "types/moves.h"
#include "types/piece.h"

namespace tavlon {

class Position;

// Reads CSA move text (7776FU, +7776FU, 0055HI) against the position: the origin's piece and
// the side to move decide the move. Nothing when the text does not name a move here; the
// result is not tested for legality.
std::optional<Move32> move_from_csa(const Position& position, std::string_view text);

// The six-character CSA text without a sign (7776FU; a drop is 00 then the square and the
// dropped kind). Nothing for special moves and values whose squares, kind or piece cannot be
// printed.
std::optional<std::string> to_csa(Move32 move);

}  // namespace tavlon
