#pragma once

#include <optional>

#include "board/position/position.h"
#include "types/moves.h"

namespace tavlon {

// The move widened for making, when it is legal in the position: pseudo-legal, promoting only
// where the zone allows, and leaving the mover's king safe. Moves read from records or files
// pass through here before they are made, so an illegal move never reaches do_move.
inline std::optional<Move32> legal_move32(const Position& position, Move move) {
  // A piece field of 0 is not compared, so the test sees the 16-bit move alone.
  if (!position.is_legal_move32(Move32(move, NO_PIECE))) return std::nullopt;
  return position.move32_from_move(move);
}

}  // namespace tavlon
