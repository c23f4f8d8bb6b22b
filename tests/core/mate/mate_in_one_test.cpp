#include <gtest/gtest.h>

#include <string>

#include "core/board/movegen/movegen_test_helpers.h"
#include "mate/check_candidates.h"
#include "mate/mate_after_move.h"
#include "mate/mate_in_one.h"

namespace tavlon {
namespace {

using test_positions::position_of;

std::string answer(const Position& position) {
  const auto move = solve_mate_in_one(position);
  return move ? move->move().to_usi() : "none";
}

Move32 widened(const Position& position, const std::string& usi) {
  const auto move = Move::from_usi(usi);
  if (!move) ADD_FAILURE() << "not a USI move: " << usi;
  return position.move32_from_move(move.value_or(MOVE_NONE));
}

struct SearchCase {
  std::string sfen;
  std::string expected;
  friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.sfen; }
};

class MateInOneSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(MateInOneSearch, ReturnsTheFirstMateInSearchOrder) {
  EXPECT_EQ(answer(position_of(GetParam().sfen)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, MateInOneSearch,
    testing::Values(
        // No enemy king, or no check anywhere.
        SearchCase{"9/9/9/9/9/9/9/9/4K4 b G 1", "none"},
        SearchCase{"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", "none"},
        // G*2b mates, and so does the pawn's 2c2b+, which the search only reaches without
        // the gold in hand.
        SearchCase{"8k/9/6+RPP/9/9/9/9/9/4K4 b G 1", "G*2b"},
        SearchCase{"8k/9/6+RPP/9/9/9/9/9/4K4 b - 1", "2c2b+"},
        // A knight next to the king gives no check: the knight drop comes from the candidates.
        SearchCase{"7nk/8p/6S2/9/9/9/9/9/4K4 b N 1", "N*2c"},
        // P*1b would mate, which the pawn may not; with 2a free it checks without mating.
        SearchCase{"7nk/9/7G1/9/9/9/9/9/4K4 b P 1", "none"},
        SearchCase{"8k/9/7G1/9/9/9/9/9/4K4 b P 1", "none"},
        // Black is in check from the rook on 9i: G*2b would mate but leaves Black's king
        // capturable, and nothing else mates.
        SearchCase{"8k/9/7G1/9/9/9/9/9/r3K4 b G 1", "none"},
        // The rook on 6b could take the gold on 5b but is pinned by the bishop on 9e.
        SearchCase{"4k4/3r5/5S3/9/B8/9/9/9/8K b G 1", "G*5b"},
        // Double check by the rook and the new horse: the gold on 3a could take the horse.
        SearchCase{"3gksg2/3p5/4BS3/9/9/9/9/9/4R3K b - 1", "5c4b+"},
        // The gold that blocks the rook moves along the file to check directly.
        SearchCase{"4k4/9/4G4/9/9/9/9/9/4R3K b - 1", "5c5b"},
        // The same, White to move: the board turned round.
        SearchCase{"k3r4/9/9/9/9/9/4g4/9/4K4 w - 1", "5g5h"},
        // A drop next to the king that the table allows: the rook protected by the dragon.
        SearchCase{"8K/9/9/9/9/9/9/2+R6/k8 b Rn 1", "R*9h"}));

struct VerifierCase {
  std::string sfen;
  std::string move;
  bool mate;
  friend void PrintTo(const VerifierCase& c, std::ostream* os) { *os << c.move << " on " << c.sfen; }
};

class MateAfterMove : public testing::TestWithParam<VerifierCase> {};

TEST_P(MateAfterMove, DecidesWithoutPlaying) {
  const Position position = position_of(GetParam().sfen);
  EXPECT_EQ(is_mate_after_move(position, widened(position, GetParam().move)), GetParam().mate);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, MateAfterMove,
    testing::Values(
        // The rook on 5e is pinned along the file and takes the gold along it.
        VerifierCase{"4k4/9/5S3/9/4r4/9/9/9/4R3K b G 1", "G*5b", false},
        // Pinned on the diagonal, the rook on 6b cannot leave it to take.
        VerifierCase{"4k4/3r5/5S3/9/B8/9/9/9/8K b G 1", "G*5b", true},
        // Double check with every escape blocked, though the gold could take the checker.
        VerifierCase{"3gksg2/3p5/4BS3/9/9/9/9/9/4R3K b - 1", "5c4b", true},
        VerifierCase{"3gksg2/3p5/4BS3/9/9/9/9/9/4R3K b - 1", "5c4b+", true},
        // Single discovered check: the silver on 4a steps to 5b in between.
        VerifierCase{"3gksg2/3p5/4BS3/9/9/9/9/9/4R3K b - 1", "5c3a+", false},
        // The only block is on White's second-last rank: a pawn may drop there, a knight not.
        VerifierCase{"8K/9/9/9/9/9/9/2+R6/k8 b Rnp 1", "R*9g", false},
        VerifierCase{"8K/9/9/9/9/9/9/2+R6/k8 b Rn 1", "R*9g", true},
        // White's pawn on the file bars the pawn drop; the pawn the rook takes does not.
        VerifierCase{"p7K/9/9/9/9/9/9/2+R6/k8 b Rp 1", "R*9g", true},
        VerifierCase{"8K/R8/9/9/9/9/p8/2+R6/k8 b p 1", "9b9g", false},
        // A lance in hand may drop on the second-last rank but a block on the last is not
        // possible for it; here the block is on 9h.
        VerifierCase{"8K/9/9/9/9/9/9/2+R6/k8 b Rl 1", "R*9g", false},
        // A move that gives no check never mates.
        VerifierCase{"8k/9/6+RPP/9/9/9/9/9/4K4 b G 1", "G*5e", false}));

TEST(MateInOneSearch, DoesNotReturnADropThatIgnoresItsOwnCheck) {
  const Position position = position_of("8k/9/7G1/9/9/9/9/9/r3K4 b G 1");
  // The drop would mate if the rook did not attack Black's king.
  EXPECT_TRUE(is_mate_after_move(position, widened(position, "G*2b")));
  EXPECT_FALSE(position.is_legal_move32(widened(position, "G*2b")));
  EXPECT_EQ(answer(position), "none");
}

TEST(CheckCandidates, BlockerOffTheLineFirstThenItsDirectCheckAlongIt) {
  const Position position = position_of("4k4/9/4G4/9/9/9/9/9/4R3K b - 1");
  MoveList list;
  generate_check_candidates(position, list);
  // 5c5d keeps the file closed and checks nothing: it is not a candidate.
  EXPECT_EQ(test::usi_texts(list), test::split_moves("5c4b 5c4c 5c6b 5c6c 5c5b"));
}

TEST(CheckCandidates, PromotionsFirstThenPlainMovesThenDrops) {
  // The White king on 5a; a Black silver on 4c, a lance on 5i behind a White pawn on 5e, a
  // bishop on 9f, and a pawn and a knight in hand.
  const Position position = position_of("4k4/9/5S3/9/4p4/B8/9/9/4L3K b NP 1");
  MoveList list;
  generate_check_candidates(position, list);
  EXPECT_EQ(test::usi_texts(list),
            test::split_moves("4c4b+ 4c5b+ 4c4b 4c5b 5i5e 9f4a+ 9f5b+ P*5b N*6c"));
}

}  // namespace
}  // namespace tavlon
