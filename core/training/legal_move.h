#pragma once

#include <optional>

#include "board/position/position.h"
#include "records/replay.h"
#include "types/moves.h"

namespace tavlon {

// The move widened for making, when the record editor's legality test accepts it. Moves read
// from records or files pass through here before they are made, so an illegal move never
// reaches do_move. Unlike the editor, a long line may run the game ply past its 16 bits: the
// training formats do not print it.
inline std::optional<Move32> legal_move32(const Position& position, Move move) {
  if (!is_legal_record_move(position, move)) return std::nullopt;
  return position.move32_from_move(move);
}

}  // namespace tavlon
