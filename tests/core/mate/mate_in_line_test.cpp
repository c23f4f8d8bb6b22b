#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/movegen/legal.h"
#include "mate/dfpn.h"
#include "mate/mate_in.h"
#include "support/brute_force_mate.h"
#include "support/mate_problems.h"

namespace tavlon {
namespace {

using mate_problems::brute_force_length;
using mate_problems::mating_line;
using mate_problems::oracle_positions;

// At every reply of the line the defender holds out longest: no other reply is mated later than
// the one played, and the one played is not mated two plies sooner.
::testing::AssertionResult longest_defence(Position position, const std::vector<Move32>& line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i % 2 == 1) {
      const int left = static_cast<int>(line.size() - i - 1);
      for (const Move move : generate_all_legal_moves(position)) {
        Position after = position;
        after.do_move(after.move32_from_move(move));
        brute_force::MateOracle oracle(after);
        if (!oracle.attacker_mates(left)) {
          return ::testing::AssertionFailure() << "reply " << move.to_usi() << " at ply " << i << " lasts longer";
        }
        if (after.move32_from_move(move) == line[i] && left > 2 && oracle.attacker_mates(left - 2)) {
          return ::testing::AssertionFailure() << "reply " << move.to_usi() << " at ply " << i << " is mated sooner";
        }
      }
    }
    position.do_move(line[i]);
  }
  return ::testing::AssertionSuccess();
}

// The bound a proof gives the exact search is trusted only as far as it holds: from a bound at
// the mate, above it or beyond the searched plies, the line has the brute force's length and
// its longest defence; from a bound below the mate no line is given.
TEST(MateInLine, ShortestLineFromAProvenBoundAgreesWithBruteForce) {
  constexpr uint32_t MAX_PLIES = 5;
  int mates = 0;
  for (Position position : oracle_positions()) {
    if (position.is_irregular()) continue;
    const int expected = brute_force_length(position, static_cast<int>(MAX_PLIES));
    if (expected == 0) continue;
    ++mates;
    const auto plies = static_cast<uint32_t>(expected);
    for (const uint32_t proven : {plies, plies + 2, MAX_PLIES + 2}) {
      MateInSearch search(position, 50'000'000);
      std::vector<Move32> line;
      ASSERT_EQ(search.shortest_line(1, MAX_PLIES, proven, line), MateInSearch::Outcome::Mate)
          << proven << " on " << position.to_sfen();
      EXPECT_EQ(line.size(), plies) << proven << " on " << position.to_sfen();
      EXPECT_TRUE(mating_line(position, line)) << position.to_sfen();
      EXPECT_TRUE(longest_defence(position, line)) << position.to_sfen();
    }
    if (plies > 1) {
      MateInSearch search(position, 50'000'000);
      std::vector<Move32> line;
      EXPECT_EQ(search.shortest_line(1, MAX_PLIES, plies - 2, line), MateInSearch::Outcome::NoMate)
          << position.to_sfen();
      EXPECT_TRUE(line.empty());
    }
  }
  EXPECT_GT(mates, 30);
}

// The searched line is played out with the proof table's help: the checks it proves are played
// first. The defender still holds out longest at every reply.
TEST(MateInLine, SolvedLineHasTheLongestDefence) {
  int mates = 0;
  for (Position position : oracle_positions()) {
    if (position.is_irregular()) continue;
    const int expected = brute_force_length(position, 5);
    if (expected == 0) continue;
    ++mates;
    MateLimits limits;
    limits.nodes = 1'000'000;
    limits.memory_mb = 16;
    const MateAnswer answer = solve_mate(position, limits);
    ASSERT_EQ(answer.status, MateStatus::Mate) << position.to_sfen();
    EXPECT_EQ(static_cast<int>(answer.moves.size()), expected) << position.to_sfen();
    EXPECT_TRUE(longest_defence(position, answer.moves)) << position.to_sfen();
  }
  EXPECT_GT(mates, 30);
}

}  // namespace
}  // namespace tavlon
