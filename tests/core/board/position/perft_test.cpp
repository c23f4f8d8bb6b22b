#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/brute_force_perft.h"
#include "board/position/handicap_preset.h"

namespace tavlon {
namespace {

struct PerftCase {
  std::string sfen;
  // Published counts of depth 1, 2, ...: every legal move including every legal non-promotion.
  std::vector<uint64_t> counts;
  friend void PrintTo(const PerftCase& c, std::ostream* os) { *os << c.sfen; }
};

class BruteForcePerft : public testing::TestWithParam<PerftCase> {};

// Each move is also checked against a rebuild after it is made and a saved copy after it is
// taken back. The deeper counts are run by the bruteforce_perft benchmark.
TEST_P(BruteForcePerft, MatchesPublishedCountsWithVerifiedMoves) {
  auto position = Position::from_sfen(GetParam().sfen);
  ASSERT_TRUE(position.has_value());
  for (std::size_t depth = 1; depth <= GetParam().counts.size(); ++depth) {
    brute_force::Walk walk;
    walk.verify = true;
    EXPECT_EQ(brute_force::perft(*position, static_cast<int>(depth), walk), GetParam().counts[depth - 1])
        << "depth " << depth;
    EXPECT_EQ(walk.mismatches, 0u) << walk.first_mismatch;
  }
  EXPECT_EQ(position->to_sfen(), Position::from_sfen(GetParam().sfen)->to_sfen());
}

INSTANTIATE_TEST_SUITE_P(
    Published, BruteForcePerft,
    testing::Values(
        PerftCase{std::string(START_SFEN), {30, 900, 25470}},
        PerftCase{"l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", {207, 28684}},
        PerftCase{"R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", {593, 105677}},
        PerftCase{"8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124", {178, 18041}}));

}  // namespace
}  // namespace tavlon
