#pragma once

#include <optional>

#include "board/position/position.h"
#include "types/moves.h"

namespace tavlon {

// The first move of the side to move that mates at once, in a fixed search order: drops next to
// the enemy king that the mate table allows (gold, silver, rook, lance, bishop), then the check
// candidates in their order. None when there is none or the opponent has no king. The position
// is read, never played on.
std::optional<Move32> solve_mate_in_one(const Position& position);

}  // namespace tavlon
