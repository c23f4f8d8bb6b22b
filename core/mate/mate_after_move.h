#pragma once

#include "board/position/position.h"
#include "types/moves.h"

namespace tavlon {

// For a legal move of the side to move: true when it gives check and the opponent has no legal
// reply that ends the check. The move is not played: the answer is worked out on bitboards for
// the occupancy after it. Only the destination, the origin or dropped type, and the drop and
// promotion flags are read. The opponent must have a king.
bool is_mate_after_move(const Position& position, Move32 move);

}  // namespace tavlon
