#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "mate/dfpn.h"
#include "mate/mate_in.h"
#include "support/brute_force_mate.h"
#include "support/mate_problems.h"
#include "support/positions.h"

namespace tavlon {
namespace {

using mate_problems::brute_force_length;
using mate_problems::mating_line;
using mate_problems::oracle_positions;
using mate_problems::Problem;
using mate_problems::tsume_problems;
using test_positions::position_of;

MateLimits small_limits(uint64_t nodes = 2'000'000) {
  MateLimits limits;
  limits.nodes = nodes;
  limits.memory_mb = 16;
  return limits;
}

TEST(DfPnTsume, SolvesPublishedProblemsWithTheirLength) {
  const std::vector<Problem> problems = tsume_problems();
  ASSERT_EQ(problems.size(), 72u);
  for (const Problem& p : problems) {
    const Position position = position_of(p.sfen);
    const MateAnswer answer = solve_mate(position, small_limits());
    ASSERT_EQ(answer.status, MateStatus::Mate) << p.sfen;
    EXPECT_TRUE(mating_line(position, answer.moves)) << p.sfen;
    // Up to 7 plies the line is the shortest; beyond, no mate is shorter than the published one.
    if (p.length <= 7) {
      EXPECT_EQ(static_cast<int>(answer.moves.size()), p.length) << p.sfen;
    } else {
      EXPECT_GE(static_cast<int>(answer.moves.size()), p.length) << p.sfen;
    }
  }
}

TEST(DfPnTsume, MateInAgreesWithThePublishedLength) {
  for (const Problem& p : tsume_problems()) {
    if (p.length > 7) continue;
    Position position = position_of(p.sfen);
    MateInSearch search(position, 5'000'000);
    Move32 move;
    EXPECT_EQ(search.first_move(static_cast<uint32_t>(p.length), move), MateInSearch::Outcome::Mate) << p.sfen;
    if (p.length > 1) {
      EXPECT_EQ(search.first_move(static_cast<uint32_t>(p.length - 2), move), MateInSearch::Outcome::NoMate)
          << p.sfen;
    }
  }
}

struct KnownCase {
  const char* name;
  const char* sfen;
  MateStatus status;
  int length;
};

class DfPnKnown : public testing::TestWithParam<KnownCase> {};

TEST_P(DfPnKnown, GivesTheKnownAnswer) {
  const Position position = position_of(GetParam().sfen);
  const MateAnswer answer = solve_mate(position, small_limits());
  EXPECT_EQ(answer.status, GetParam().status);
  if (answer.status == MateStatus::Mate) {
    EXPECT_TRUE(mating_line(position, answer.moves));
    EXPECT_EQ(static_cast<int>(answer.moves.size()), GetParam().length);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, DfPnKnown,
    testing::Values(
        // P*1b would mate, which the rules forbid; nothing else mates.
        KnownCase{"pawn_drop_mate_only", "8k/9/6S2/4B2N1/9/9/9/9/9 b P 1", MateStatus::NoMate, 0},
        // A lone rook checks forever and mates never.
        KnownCase{"perpetual_check", "8k/9/9/9/9/9/9/9/7R1 b - 1", MateStatus::NoMate, 0},
        // The defender has no king: nothing to mate.
        KnownCase{"no_defending_king", "9/9/9/9/4K4/9/9/9/9 b G 1", MateStatus::NoMate, 0},
        // Gold drop supported by a gold, with the attacker's king absent.
        KnownCase{"mate_in_one_no_attacking_king", "4k4/9/4G4/9/9/9/9/9/9 b G 1", MateStatus::Mate, 1},
        // No check at all.
        KnownCase{"start_position", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
                  MateStatus::NoMate, 0}),
    [](const testing::TestParamInfo<KnownCase>& param) { return std::string(param.param.name); });

// A position without a short mate is searched to its node bound, which under the sanitizers
// runs a hundred times slower: the plain build searches those, the sanitized one the mates alone.
#ifdef TAVLON_CHECKED
constexpr bool SOLVES_POSITIONS_WITHOUT_SHORT_MATE = false;
#else
constexpr bool SOLVES_POSITIONS_WITHOUT_SHORT_MATE = true;
#endif

TEST(DfPnOracle, AgreesWithBruteForceUpToFivePlies) {
  int mates = 0;
  int checked = 0;
  for (Position position : oracle_positions()) {
    if (position.is_irregular()) continue;
    ++checked;
    const int expected = brute_force_length(position, 5);
    MateInSearch exact(position, 50'000'000);
    for (uint32_t plies : {1u, 3u, 5u}) {
      Move32 move;
      const auto outcome = exact.first_move(plies, move);
      ASSERT_NE(outcome, MateInSearch::Outcome::Limit) << position.to_sfen();
      const bool within = expected != 0 && static_cast<int>(plies) >= expected;
      EXPECT_EQ(outcome == MateInSearch::Outcome::Mate, within) << plies << " on " << position.to_sfen();
      if (outcome == MateInSearch::Outcome::Mate) {
        Position after = position;
        after.do_move(move);
        brute_force::MateOracle oracle(after);
        EXPECT_TRUE(oracle.defender_mated(static_cast<int>(plies) - 1)) << move.move().to_usi();
      }
    }
    if (expected == 0 && !SOLVES_POSITIONS_WITHOUT_SHORT_MATE) continue;
    const MateAnswer answer = solve_mate(position, small_limits(1'000'000));
    if (expected != 0) {
      ++mates;
      ASSERT_EQ(answer.status, MateStatus::Mate)
          << position.to_sfen() << " reason " << static_cast<int>(answer.reason) << " nodes " << answer.nodes;
      EXPECT_EQ(static_cast<int>(answer.moves.size()), expected) << position.to_sfen();
    }
    if (answer.status == MateStatus::Mate) {
      EXPECT_TRUE(mating_line(position, answer.moves)) << position.to_sfen();
      if (expected == 0) {
        EXPECT_GT(answer.moves.size(), 5u) << position.to_sfen();
      }
    }
  }
  EXPECT_GT(checked, 300);
  EXPECT_GT(mates, 30);
}

// A ply bound makes the search prove only mates within it: the brute force's length is found
// at a bound of that length, and nothing at two plies less.
TEST(DfPnOracle, PlyBoundAgreesWithBruteForce) {
  int mates = 0;
  for (Position position : oracle_positions()) {
    if (position.is_irregular()) continue;
    const int expected = brute_force_length(position, 5);
    if (expected == 0 && !SOLVES_POSITIONS_WITHOUT_SHORT_MATE) continue;
    mates += expected != 0;
    for (const int bound : {1, 3, 5}) {
      MateLimits limits = small_limits(1'000'000);
      limits.max_ply = static_cast<uint32_t>(bound);
      const MateAnswer answer = solve_mate(position, limits);
      const bool within = expected != 0 && expected <= bound;
      EXPECT_EQ(answer.status == MateStatus::Mate, within) << bound << " on " << position.to_sfen();
      if (within) {
        EXPECT_EQ(static_cast<int>(answer.moves.size()), expected) << bound << " on " << position.to_sfen();
      } else if (answer.status == MateStatus::Unknown) {
        EXPECT_EQ(answer.reason, MateStopReason::MaxPly) << bound << " on " << position.to_sfen();
      }
    }
  }
  EXPECT_GT(mates, 30);
}

TEST(DfPnLimits, NodeBoundEndsTheSearchUnknown) {
  const Position position = position_of(tsume_problems().back().sfen);
  const MateAnswer answer = solve_mate(position, small_limits(5));
  EXPECT_EQ(answer.status, MateStatus::Unknown);
  EXPECT_EQ(answer.reason, MateStopReason::Nodes);
}

TEST(DfPnLimits, PlyBoundBelowTheMateIsUnknown) {
  const Problem problem = tsume_problems().back();
  MateLimits limits = small_limits();
  limits.max_ply = static_cast<uint32_t>(problem.length - 2);
  const MateAnswer answer = solve_mate(position_of(problem.sfen), limits);
  EXPECT_NE(answer.status, MateStatus::NoMate);
  if (answer.status == MateStatus::Unknown) {
    EXPECT_EQ(answer.reason, MateStopReason::MaxPly);
  }
}

TEST(DfPnLimits, MemoryBeyondTheAddressSpaceIsUnknown) {
  for (const std::size_t memory_mb : {std::size_t{1} << 44, SIZE_MAX}) {
    MateLimits limits = small_limits();
    limits.memory_mb = memory_mb;
    const MateAnswer answer = solve_mate(position_of("4k4/9/4G4/9/9/9/9/9/9 b G 1"), limits);
    EXPECT_EQ(answer.status, MateStatus::Unknown) << memory_mb;
    EXPECT_EQ(answer.reason, MateStopReason::Memory) << memory_mb;
  }
}

// Node bounds: a few, for the short problems every one up to what the unbounded search takes,
// and just past that count, which leaves the exact search less than it needs. The nodes counted
// stay within the bound; a bound the unbounded search kept to gives the mate it proved, a
// mating line of exactly the shortest length where that is at most 7 plies unless the answer
// says a limit cut the exact search; and 10^4 nodes settle every problem.
TEST(DfPnLimits, NodeBoundsKeepTheCountAndTheShortLengths) {
  constexpr uint64_t SETTLING = 10'000;
  for (const Problem& p : tsume_problems()) {
    const Position position = position_of(p.sfen);
    const uint64_t unbounded = solve_mate(position, small_limits()).nodes;
    std::vector<uint64_t> bounds = {1, 10, 100, 1000, unbounded, unbounded * 3 / 2, SETTLING};
    if (p.length <= 7) {
      bounds.resize(bounds.size() + unbounded);
      std::iota(bounds.end() - static_cast<std::ptrdiff_t>(unbounded), bounds.end(), 0);
    }
    for (const uint64_t bound : bounds) {
      const MateAnswer answer = solve_mate(position, small_limits(bound));
      ASSERT_LE(answer.nodes, bound) << p.sfen;
      ASSERT_TRUE(answer.short_mate_settled || bound < SETTLING) << p.sfen;
      if (answer.status != MateStatus::Mate) {
        ASSERT_LT(bound, unbounded) << p.sfen;
        ASSERT_EQ(answer.reason, MateStopReason::Nodes) << bound << " on " << p.sfen;
        ASSERT_FALSE(answer.short_mate_settled) << bound << " on " << p.sfen;
        continue;
      }
      ASSERT_TRUE(mating_line(position, answer.moves)) << bound << " on " << p.sfen;
      const int plies = static_cast<int>(answer.moves.size());
      ASSERT_TRUE(p.length <= 7 && answer.short_mate_settled ? plies == p.length : plies >= p.length)
          << bound << " nodes gave " << plies << " plies on " << p.sfen;
    }
  }
}

TEST(DfPnLimits, ATimeBoundBeyondTheClockBoundsNothing) {
  // A problem whose search passes the 256th node, where the clock is first read.
  const Problem problem = tsume_problems()[48];
  ASSERT_EQ(problem.length, 9);
  for (const uint64_t time_ms : {uint64_t{1} << 62, uint64_t{1} << 63, UINT64_MAX}) {
    MateLimits limits = small_limits();
    limits.time_ms = time_ms;
    const MateAnswer answer = solve_mate(position_of(problem.sfen), limits);
    ASSERT_GT(answer.nodes, 256u);
    EXPECT_EQ(answer.status, MateStatus::Mate) << time_ms;
  }
}

// The exact search ends at each of its bounds with that bound's reason, counting no node beyond.
struct MateInBound {
  const char* name;
  std::optional<uint64_t> nodes;
  bool stop;
  bool past_deadline;
  MateStopReason reason;
};

class MateInLimits : public ::testing::TestWithParam<MateInBound> {};

TEST_P(MateInLimits, EndWithTheirReason) {
  const MateInBound& bound = GetParam();
  // A 9-ply problem searched for a mate of 7 plies it does not have: some 400 nodes.
  Position position = position_of(tsume_problems()[48].sfen);
  const std::atomic<bool> stop{bound.stop};
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (bound.past_deadline) deadline = std::chrono::steady_clock::now();
  MateInSearch search(position, bound.nodes, &stop, nullptr, {}, deadline);
  Move32 move;
  EXPECT_EQ(search.first_move(7, move), MateInSearch::Outcome::Limit);
  EXPECT_EQ(search.stop_reason(), bound.reason);
  if (bound.nodes) {
    EXPECT_EQ(search.nodes(), *bound.nodes);
  }
}

INSTANTIATE_TEST_SUITE_P(Bounds, MateInLimits,
                         ::testing::Values(MateInBound{"nodes", 100, false, false, MateStopReason::Nodes},
                                           MateInBound{"no_nodes", 0, false, false, MateStopReason::Nodes},
                                           MateInBound{"stop", std::nullopt, true, false, MateStopReason::Stopped},
                                           MateInBound{"time", std::nullopt, false, true, MateStopReason::Time}),
                         [](const ::testing::TestParamInfo<MateInBound>& param) { return param.param.name; });

TEST(DfPnLimits, StopFlagEndsTheSearchStopped) {
  std::atomic<bool> stop{true};
  MateLimits limits = small_limits();
  limits.stop = &stop;
  const MateAnswer answer = solve_mate(position_of(tsume_problems().back().sfen), limits);
  EXPECT_EQ(answer.status, MateStatus::Unknown);
  EXPECT_EQ(answer.reason, MateStopReason::Stopped);
}

}  // namespace
}  // namespace tavlon
