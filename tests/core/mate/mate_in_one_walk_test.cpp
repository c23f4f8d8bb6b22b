#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/board/movegen/movegen_test_helpers.h"
#include "core/board/movegen/sanitizer_build.h"
#include "board/movegen/legal.h"
#include "board/position/handicap_preset.h"
#include "mate/check_candidates.h"
#include "mate/mate_after_move.h"
#include "mate/mate_in_one.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

struct WalkCounts {
  uint64_t positions = 0;
  uint64_t with_mate = 0;  // positions where some legal move mates
  uint64_t found = 0;      // positions where the search returned a move
  uint64_t missed = 0;     // positions with a mate where the search returned none
  uint64_t mating_moves = 0;
  // Mating non-promotions left out of the candidates while their promotion mates as well.
  uint64_t left_for_promotion = 0;
  uint64_t unexplained = 0;
  uint64_t verifier_mismatches = 0;
  uint64_t bad_answers = 0;  // answers that are illegal or do not mate
  std::string first_problem;

  void problem(uint64_t& counter, const Position& position, const std::string& what) {
    if (verifier_mismatches + bad_answers + missed + unexplained == 0) first_problem = format_text("{} on {}", what, position.to_sfen());
    ++counter;
  }
};

// Played out: the move checks and leaves the opponent without a legal move.
bool mates_when_played(Position& position, Move32 move) {
  if (!position.gives_check(move)) return false;
  position.do_move(move);
  const bool mated = position.in_check() && is_mated(position);
  (void)position.undo_move();
  return mated;
}

// Visits every position from which a perft of depth plies + 1 generates moves. At each, every
// legal move is judged by the verifier and by playing it, the search's answer is checked against
// the set of mating moves, and every mating move missing from the candidates must have a mating
// promotion among them.
void walk(Position& position, int plies, WalkCounts& counts) {
  ++counts.positions;
  const auto answer = solve_mate_in_one(position);
  MoveList legal;
  generate_legal_moves(position, legal);
  MoveList candidates;
  generate_check_candidates(position, candidates);
  const auto candidate = [&](Move move) { return std::ranges::find(candidates, move) != candidates.end(); };
  bool any_mate = false;
  bool answer_mates = false;
  for (const Move move : legal) {
    const Move32 widened = position.move32_from_move(move);
    const bool mates = mates_when_played(position, widened);
    any_mate |= mates;
    counts.mating_moves += mates;
    if (mates && !candidate(move)) {
      // The promotion of the same piece to the same square attacks a superset of squares.
      const Move promotion = Move::new_promote(move.from(), move.to());
      const bool explained = !move.is_drop() && !move.is_promotion() && candidate(promotion) &&
                             mates_when_played(position, position.move32_from_move(promotion));
      if (explained) {
        ++counts.left_for_promotion;
      } else {
        counts.problem(counts.unexplained, position, format_text("{} mates but is no candidate", move.to_usi()));
      }
    }
    if (answer && *answer == widened) answer_mates = mates;
    if (is_mate_after_move(position, widened) != mates) {
      counts.problem(counts.verifier_mismatches, position, format_text("verifier on {}", move.to_usi()));
    }
  }
  counts.with_mate += any_mate;
  if (answer) {
    ++counts.found;
    if (!answer_mates) counts.problem(counts.bad_answers, position, format_text("answer {}", answer->move().to_usi()));
  } else if (any_mate) {
    counts.problem(counts.missed, position, "missed mate");
  }
  if (plies == 0) return;
  for (const Move move : legal) {
    position.do_move(position.move32_from_move(move));
    walk(position, plies - 1, counts);
    (void)position.undo_move();
  }
}

struct MateWalkCase {
  std::string sfen;
  // Plies below the root whose positions are visited; the sanitizer build goes one less deep
  // for the wide positions.
  int plies;
  bool shallower_when_sanitized;
  friend void PrintTo(const MateWalkCase& c, std::ostream* os) { *os << c.sfen; }
};

class MateInOneWalk : public testing::TestWithParam<MateWalkCase> {};

TEST_P(MateInOneWalk, AnswersMateAndMissNothingTheVerifierFinds) {
  Position position = test_positions::position_of(GetParam().sfen);
  const int plies = GetParam().plies - (test::SANITIZED && GetParam().shallower_when_sanitized ? 1 : 0);
  WalkCounts counts;
  walk(position, plies, counts);
  RecordProperty("positions", std::to_string(counts.positions));
  RecordProperty("with_mate", std::to_string(counts.with_mate));
  RecordProperty("found", std::to_string(counts.found));
  RecordProperty("missed", std::to_string(counts.missed));
  RecordProperty("mating_moves", std::to_string(counts.mating_moves));
  RecordProperty("left_for_promotion", std::to_string(counts.left_for_promotion));
  EXPECT_EQ(counts.unexplained, 0u) << counts.first_problem;
  EXPECT_EQ(counts.verifier_mismatches, 0u) << counts.first_problem;
  EXPECT_EQ(counts.bad_answers, 0u) << counts.first_problem;
  EXPECT_EQ(counts.missed, 0u) << counts.first_problem;
  EXPECT_EQ(counts.found, counts.with_mate);
  EXPECT_EQ(position.to_sfen(), test_positions::position_of(GetParam().sfen).to_sfen());
}

INSTANTIATE_TEST_SUITE_P(
    PerftPositions, MateInOneWalk,
    testing::Values(MateWalkCase{std::string(START_SFEN), 2, false},
                    MateWalkCase{"l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", 2, false},
                    MateWalkCase{"R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", 2, true},
                    MateWalkCase{"9/9/9/3k5/9/5K3/9/9/9 b RB2G2S2N2L9Prb2g2s2n2l9p 1", 2, true}));

}  // namespace
}  // namespace tavlon
