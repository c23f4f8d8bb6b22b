#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

#include "support/brute_force_perft.h"
#include "support/fuzz_settings.h"
#include "support/positions.h"
#include "board/codecs/hcp_tracker.h"
#include "board/codecs/huffman_coded_pos.h"

namespace tavlon {
namespace {

using test_positions::position_of;

// Plays random legal moves from the position, captures and drops preferred half the time so that
// hands fill and empty, and holds the tracker to the whole encoding after every move.
void follow_random_game(std::string_view sfen, std::mt19937_64& rng, int plies) {
  Position position = position_of(sfen);
  std::optional<HcpTracker> tracker = HcpTracker::of(position);
  ASSERT_TRUE(tracker.has_value()) << sfen;
  for (int ply = 0; ply < plies; ++ply) {
    ASSERT_EQ(tracker->bytes(), *to_hcp(position)) << sfen << " after " << ply << " plies";
    std::vector<Move32> moves;
    std::vector<Move32> lively;
    brute_force::for_each_legal_move(position, [&](Move32 move) {
      moves.push_back(move);
      if (move.is_drop() || position.piece_on(move.to()) != NO_PIECE || move.move().is_promotion()) lively.push_back(move);
    });
    if (moves.empty()) return;
    const std::vector<Move32>& pool = !lively.empty() && rng() % 2 == 0 ? lively : moves;
    const Move32 move = pool[rng() % pool.size()];
    const Piece moved = move.is_drop() ? NO_PIECE : position.piece_on(move.from());
    const Piece captured = position.piece_on(move.to());
    position.do_move(move);
    ASSERT_TRUE(tracker->play(position, move, moved, captured));
  }
}

TEST(HcpTracker, FollowsRandomGamesAsTheWholeEncodingDoes) {
  std::mt19937_64 rng(fuzz::seed(11));
  const uint64_t games = fuzz::iterations(30);
  for (const std::string_view sfen :
       {std::string_view(START_SFEN), std::string_view("l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1"),
        std::string_view("4k4/9/9/9/9/9/9/9/4K4 b RBGSNLPrb3g3s3n3l17p 1")}) {
    for (uint64_t game = 0; game < games; ++game) follow_random_game(sfen, rng, 160);
  }
}

TEST(HcpTracker, HasNothingForAPositionWithoutTheEncoding) {
  EXPECT_FALSE(HcpTracker::of(position_of("4k4/9/9/9/9/9/9/9/9 b - 1")).has_value());
  EXPECT_FALSE(HcpTracker::of(position_of("4k4/9/9/9/9/9/9/9/4K4 b 18Pp 1")).has_value());
}

TEST(HcpTracker, GivesUpWhenAMoveTakesAKing) {
  // A king taken leaves a position without the encoding, and a hand the codes cannot hold.
  const Position position = position_of("4k4/4R4/9/9/9/9/9/9/4K4 b - 1");
  std::optional<HcpTracker> tracker = HcpTracker::of(position);
  ASSERT_TRUE(tracker.has_value());
  const Square rook = Square(position.king_square(WHITE) + 1);
  EXPECT_FALSE(tracker->play(position, Move32::new_normal(rook, position.king_square(WHITE), B_ROOK), B_ROOK, W_KING));
}

}  // namespace
}  // namespace tavlon
