#include <gtest/gtest.h>

#include <random>

#include "board/movegen/legal.h"
#include "mate/child_keys.h"
#include "support/mate_problems.h"
#include "support/random_games.h"

namespace tavlon {
namespace {

// Against the keys the position itself has after playing the move: every legal move along
// random games (captures, promotions, drops of every kind) and of the tsume problems.
TEST(ChildKeys, AgreeWithThePositionAfterTheMove) {
  std::vector<Position> positions;
  std::mt19937_64 rng(7);
  for (int game = 0; game < 30; ++game) {
    Position position;
    for (const Move32 move : test::random_game(rng, 200).moves) {
      position.do_move(move);
      positions.push_back(position);
    }
  }
  for (const mate_problems::Problem& p : mate_problems::tsume_problems()) {
    positions.push_back(test_positions::position_of(p.sfen));
  }
  int moves = 0;
  for (Position& position : positions) {
    const Color us = position.side_to_move();
    for (const Move move : generate_all_legal_moves(position)) {
      const Move32 wide = position.move32_from_move(move);
      const ChildKeys keys = child_keys(position, wide);
      position.do_move(wide);
      EXPECT_EQ(keys.board_key, position.board_key()) << wide.move().to_usi();
      EXPECT_EQ(keys.key, position.key()) << wide.move().to_usi();
      EXPECT_EQ(keys.mover_hand, position.hand(us)) << wide.move().to_usi();
      (void)position.undo_move();
      ++moves;
    }
  }
  EXPECT_GT(moves, 100'000);
}

}  // namespace
}  // namespace tavlon
