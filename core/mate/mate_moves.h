#pragma once

#include "board/movegen/move_list.h"
#include "board/position/position.h"

namespace tavlon {

// The moves a mate search tries. Both lists are complete: every promotion choice is kept, so a
// mate that needs a piece left unpromoted is found and no defence is overlooked.

// Fills `out` with every legal move of the side to move that gives check (when in check, the
// checking evasions). The position is played on only in set-ups no game reaches, and restored.
void generate_checking_moves(Position& position, MoveList& out);

// Fills `out` with every legal move of the side to move.
void generate_defences(const Position& position, MoveList& out);

}  // namespace tavlon
