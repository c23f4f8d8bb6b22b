#pragma once

// Random legal games for the training-data tests: each ply picks a legal move uniformly.

#include <cstdint>
#include <random>
#include <vector>

#include "board/movegen/legal.h"
#include "board/position/position.h"

namespace tavlon::test {

struct RandomGame {
  Position start;
  std::vector<Move32> moves;
};

// Up to `plies` moves from the start position; the game stops early when the side to move has
// none.
inline RandomGame random_game(std::mt19937_64& rng, std::size_t plies, Position start = Position()) {
  RandomGame game{start, {}};
  Position position = std::move(start);
  for (std::size_t ply = 0; ply < plies; ++ply) {
    const MoveList legal = generate_all_legal_moves(position);
    if (legal.empty()) break;
    const Move32 move = position.move32_from_move(legal[rng() % legal.size()]);
    game.moves.push_back(move);
    position.do_move(move);
  }
  return game;
}

// The position reached after a random game of up to `plies` moves.
inline Position random_position(std::mt19937_64& rng, std::size_t plies) {
  Position position;
  for (const Move32 move : random_game(rng, plies, position).moves) position.do_move(move);
  return position;
}

}  // namespace tavlon::test
