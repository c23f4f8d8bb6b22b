#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "board/movegen/legal.h"
#include "board/position/position.h"

namespace tavlon::bench {

// Positions along seeded random games of legal moves, restarting from the start position after
// a mate or 200 plies. Each position is set up afresh, so it carries no move history.
template <class Keep>
std::vector<Position> game_positions(uint64_t seed, std::size_t count, Keep keep) {
  std::mt19937_64 rng(seed);
  std::vector<Position> positions;
  Position position;
  while (positions.size() < count) {
    const MoveList moves = generate_all_legal_moves(position);
    if (moves.empty() || position.game_ply() > 200) {
      position.set_startpos();
      continue;
    }
    position.do_move(position.move32_from_move(moves[rng() % moves.size()]));
    if (keep(position)) positions.push_back(Position::from_position_state(position.to_position_state()));
  }
  return positions;
}

}  // namespace tavlon::bench
