/*
 * Checks move legality, the promotion zone, check detection and attack queries against
 * hand-written positions. Most cases are table rows: a position text and a move text are parsed,
 * the move is widened to a Move32 by the position it is played in, and the answer is compared with
 * the row's expected flags. Legality is tested in two stages, so a row tells whether a bad move is
 * refused early by the pseudo-legal test or only by the full one. Check detection is asked only
 * about moves that have first passed the full test.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/positions.h"
#include "board/position/handicap_preset.h"
#include "board/position/position.h"

namespace tavlon {
namespace {

using test_positions::START;
using test_positions::usi;
using test_positions::position_of;

// The two flags are separate because a move may pass the first stage and fail the second; no row
// has legal set without pseudo_legal.
struct LegalityCase {
  std::string sfen;
  std::string move;
  bool pseudo_legal;
  bool legal;
  // GoogleTest finds this friend through the argument's type and uses it to print the parameter,
  // so a failing row shows its move and position rather than raw bytes.
  friend void PrintTo(const LegalityCase& c, std::ostream* os) { *os << c.move << " on " << c.sfen; }
};

class MoveLegality : public testing::TestWithParam<LegalityCase> {};

TEST_P(MoveLegality, PseudoLegalityThenTheFullTest) {
  const auto& c = GetParam();
  const Position position = position_of(c.sfen);
  const Move move = usi(c.move);
  EXPECT_EQ(position.is_pseudo_legal(move), c.pseudo_legal);
  // Widening depends on the position. The result may be the empty Move32, and the full test still
  // runs on it and must give the row's answer.
  const Move32 widened = position.move32_from_move(move);
  EXPECT_EQ(position.is_legal_move32(widened), c.legal);
  // The wide form must agree with the narrow one at the pseudo-legal stage; an empty value no
  // longer carries the row's move, so the comparison is skipped.
  if (widened != Move32{}) {
    EXPECT_EQ(position.is_pseudo_legal_move32(widened), c.pseudo_legal);
  }
}

// Black to move in check from White's rook on 5a and bishop on 1e.
const std::string DOUBLE_CHECK = "k3r4/9/9/9/8b/9/9/9/3GK4 b P 1";
// Black to move in check from White's rook on 5a, with a gold on 6h and a pawn in hand.
const std::string SINGLE_CHECK = "k3r4/9/9/9/9/9/9/3G5/4K4 b P 1";
// Black's rook on 5e is pinned against its king by White's rook on 5a.
const std::string PINNED_ROOK_BOTH_KINGS = "k3r4/9/9/9/4R4/9/9/9/4K4 b - 1";
// A pawn dropped on 1b checks White's king on 1a; the gold on 2c defends it and the knight on
// 3c covers 2a.
const std::string PAWN_DROP_MATE = "8k/9/6NG1/9/9/9/9/9/4K4 b P 1";

// The refusals differ in cause: 7g7e is two steps for a pawn, P*5e has no pawn in hand, 2h2b and
// 8h2b run into Black's own pawns on 2g and 7g, 6i5i lands on its own king, and 3c3d moves White's
// pawn on Black's turn. 7g7f+ promotes outside the zone, which only the full test refuses.
INSTANTIATE_TEST_SUITE_P(
    Basics, MoveLegality,
    testing::Values(LegalityCase{START, "7g7f", true, true}, LegalityCase{START, "7g7e", false, false},
                    LegalityCase{START, "P*5e", false, false}, LegalityCase{START, "2h2b", false, false},
                    LegalityCase{START, "8h2b", false, false}, LegalityCase{START, "5i5h", true, true},
                    LegalityCase{START, "6i7h", true, true}, LegalityCase{START, "6i5i", false, false},
                    LegalityCase{START, "7g7f+", true, false}, LegalityCase{START, "3c3d", false, false}));

// A piece may not end where it could never move again: a Black pawn or lance on rank a, a Black
// knight on a or b, with White mirrored at h and i. So 2b2a fails but 2b2a+ passes. Promoting a
// gold, a king or an already promoted piece fails at the first stage, whereas 5f5e+, a silver
// outside the zone, fails only at the second. 3c3d+ passes because the move starts inside the
// zone.
INSTANTIATE_TEST_SUITE_P(
    DeadSquaresAndPromotion, MoveLegality,
    testing::Values(LegalityCase{"4k4/9/9/7P1/9/9/9/9/4K4 b - 1", "2d2c", true, true},
                    LegalityCase{"4k4/9/9/7P1/9/9/9/9/4K4 b - 1", "2d2c+", true, true},
                    LegalityCase{"4k4/7P1/9/9/9/9/9/9/4K4 b - 1", "2b2a", false, false},
                    LegalityCase{"4k4/7P1/9/9/9/9/9/9/4K4 b - 1", "2b2a+", true, true},
                    LegalityCase{"4k4/9/9/5N3/9/9/9/9/4K4 b - 1", "4d3b", false, false},
                    LegalityCase{"4k4/9/9/5N3/9/9/9/9/4K4 b - 1", "4d3b+", true, true},
                    LegalityCase{"4k4/9/9/9/5N3/9/9/9/4K4 b - 1", "4e3c", true, true},
                    LegalityCase{"4k4/9/9/9/9/9/9/9/4K4 b PLN 1", "P*1a", false, false},
                    LegalityCase{"4k4/9/9/9/9/9/9/9/4K4 b PLN 1", "L*1a", false, false},
                    LegalityCase{"4k4/9/9/9/9/9/9/9/4K4 b PLN 1", "L*1b", true, true},
                    LegalityCase{"4k4/9/9/9/9/9/9/9/4K4 b PLN 1", "N*1b", false, false},
                    LegalityCase{"4k4/9/9/9/9/9/9/9/4K4 b PLN 1", "N*1c", true, true},
                    LegalityCase{"4k4/9/9/9/9/9/9/9/4K4 w n 1", "N*1h", false, false},
                    LegalityCase{"4k4/9/9/9/9/9/9/9/4K4 w n 1", "N*1g", true, true},
                    LegalityCase{"4k4/9/9/9/9/9/9/9/4K4 w l 1", "L*1i", false, false},
                    LegalityCase{"4k4/4G4/9/9/9/9/9/9/4K4 b - 1", "5b4a+", false, false},
                    LegalityCase{"4k4/9/9/9/9/9/9/9/4K4 b - 1", "5i5h+", false, false},
                    LegalityCase{"4k4/9/9/9/9/9/9/4+B4/4K4 b - 1", "5h1d+", false, false},
                    LegalityCase{"4k4/9/9/9/9/9/9/4+R4/4K4 b - 1", "5h5b+", false, false},
                    LegalityCase{"4k4/9/9/9/9/4S4/9/9/4K4 b - 1", "5f5e+", true, false},
                    LegalityCase{"4k4/9/6R2/9/9/9/9/9/4K4 b - 1", "3c3d+", true, true},
                    LegalityCase{"4k4/9/9/9/9/9/9/9/4K4 w - 1", "5a5b+", false, false}));

// While in check, a non-king move that neither blocks nor captures is already not pseudo-legal,
// and in double check no non-king move is: P*5h would stop the rook but not the bishop. King steps
// onto attacked squares and pinned pieces leaving their line are left to the full test. The last
// three rows cover a second unpromoted pawn on a file; a promoted pawn does not count.
INSTANTIATE_TEST_SUITE_P(
    ChecksAndPins, MoveLegality,
    testing::Values(LegalityCase{DOUBLE_CHECK, "5i4i", true, true},
                    LegalityCase{DOUBLE_CHECK, "5i5h", true, false},
                    LegalityCase{DOUBLE_CHECK, "6i6h", false, false},
                    LegalityCase{DOUBLE_CHECK, "P*5h", false, false},
                    LegalityCase{SINGLE_CHECK, "P*5e", true, true},
                    LegalityCase{SINGLE_CHECK, "P*4e", false, false},
                    LegalityCase{SINGLE_CHECK, "6h5h", true, true},
                    LegalityCase{SINGLE_CHECK, "6h6g", false, false},
                    LegalityCase{SINGLE_CHECK, "5i5h", true, false},
                    LegalityCase{SINGLE_CHECK, "5i4i", true, true},
                    // The square behind the king on the checking line is attacked once the king
                    // leaves it.
                    LegalityCase{"k3r4/9/9/9/4K4/9/9/9/9 b - 1", "5e5f", true, false},
                    LegalityCase{"k3r4/9/9/9/4K4/9/9/9/9 b - 1", "5e4e", true, true},
                    LegalityCase{PINNED_ROOK_BOTH_KINGS, "5e5b", true, true},
                    LegalityCase{PINNED_ROOK_BOTH_KINGS, "5e5a", true, true},
                    LegalityCase{PINNED_ROOK_BOTH_KINGS, "5e5h", true, true},
                    LegalityCase{PINNED_ROOK_BOTH_KINGS, "5e4e", true, false},
                    LegalityCase{"4k4/9/9/9/9/9/4P4/9/4K4 b P 1", "P*5e", false, false},
                    LegalityCase{"4k4/9/9/9/9/9/4P4/9/4K4 b P 1", "P*4e", true, true},
                    LegalityCase{"4k4/9/9/9/9/9/4+P4/9/4K4 b P 1", "P*5e", true, true}));

// A mating pawn drop is refused at the pseudo-legal stage, unlike other moves that fail only the
// full test. Each variation changes one thing that decides whether White has a reply.
INSTANTIATE_TEST_SUITE_P(
    PawnDropMate, MoveLegality,
    testing::Values(LegalityCase{PAWN_DROP_MATE, "P*1b", false, false},
                    // Undefended: the king takes it.
                    LegalityCase{"8k/9/9/9/9/9/9/9/4K4 b P 1", "P*1b", true, true},
                    // A White silver on 2a can take it.
                    LegalityCase{"7sk/9/6NG1/9/9/9/9/9/4K4 b P 1", "P*1b", true, true},
                    // 2a is a safe square once the knight is gone.
                    LegalityCase{"8k/9/7G1/9/9/9/9/9/4K4 b P 1", "P*1b", true, true},
                    // White's silver on 2a is pinned by Black's rook on 4a and cannot take.
                    LegalityCase{"5R1sk/9/6NG1/9/9/9/9/9/4K4 b P 1", "P*1b", false, false},
                    // Without a king to mate nothing is refused.
                    LegalityCase{"9/9/6NG1/9/9/9/9/9/4K4 b P 1", "P*1b", true, true}));

TEST(CanPromote, ZoneOfEitherSquare) {
  // A move without promotion passes even outside the zone; the next line adds the plus sign to the
  // same move and is refused.
  EXPECT_TRUE(can_promote(BLACK, usi("7g7f")));
  EXPECT_FALSE(can_promote(BLACK, usi("7g7f+")));
  EXPECT_TRUE(can_promote(BLACK, usi("7d7c+")));
  EXPECT_TRUE(can_promote(BLACK, usi("7c7d+")));
  // The zone depends on colour: ranks c and d both lie outside White's, though the same move
  // promotes for Black.
  EXPECT_FALSE(can_promote(WHITE, usi("7c7d+")));
  EXPECT_TRUE(can_promote(WHITE, usi("7f7g+")));
  EXPECT_TRUE(can_promote(WHITE, usi("7i5g+")));
}

struct GivesCheckCase {
  std::string sfen;
  std::string move;
  bool gives_check;
  friend void PrintTo(const GivesCheckCase& c, std::ostream* os) { *os << c.move << " on " << c.sfen; }
};

class GivesCheck : public testing::TestWithParam<GivesCheckCase> {};

TEST_P(GivesCheck, DirectAndDiscovered) {
  const Position position = position_of(GetParam().sfen);
  const Move32 move = position.move32_from_move(usi(GetParam().move));
  // Stops here if the row itself is illegal, so the check answer is compared only for a playable
  // move.
  ASSERT_TRUE(position.is_legal_move32(move));
  EXPECT_EQ(position.gives_check(move), GetParam().gives_check);
}

// Black's silver on 5e stands between Black's rook on 5i and White's king on 5a.
const std::string DISCOVERY = "4k4/9/9/9/4S4/9/9/9/K3R4 b G 1";

// From 5e, 4d opens the rook's file, while 5d keeps it closed and a silver there does not reach
// 5a. The pawn rows show that the piece is judged as it stands after the move: on 4b a promoted
// pawn attacks 5a, an unpromoted one only 4a. With no enemy king on the board the answer is false.
INSTANTIATE_TEST_SUITE_P(
    Cases, GivesCheck,
    testing::Values(GivesCheckCase{DISCOVERY, "5e4d", true}, GivesCheckCase{DISCOVERY, "5e5d", false},
                    GivesCheckCase{DISCOVERY, "G*5b", true}, GivesCheckCase{DISCOVERY, "G*4a", true},
                    GivesCheckCase{DISCOVERY, "G*5c", false},
                    GivesCheckCase{"4k4/9/9/9/9/9/9/9/4K2L1 b - 1", "2i2b", false},
                    GivesCheckCase{"4k4/9/9/9/9/9/9/9/4K2R1 b - 1", "2i2a", true},
                    GivesCheckCase{"4k4/9/9/9/9/9/9/9/4K2R1 b - 1", "2i2a+", true},
                    GivesCheckCase{"4k4/9/9/9/9/9/9/5B3/4K4 b - 1", "4h1e", true},
                    GivesCheckCase{"4k4/9/9/9/9/9/9/5B3/4K4 b - 1", "4h3g", false},
                    GivesCheckCase{"4k4/9/9/9/9/9/9/5B3/4K4 b - 1", "4h2f", false},
                    GivesCheckCase{"4k4/9/5P3/9/9/9/9/9/4K4 b - 1", "4c4b+", true},
                    GivesCheckCase{"4k4/9/5P3/9/9/9/9/9/4K4 b - 1", "4c4b", false},
                    GivesCheckCase{"9/9/9/9/9/9/9/9/4K4 b G 1", "G*5b", false}));

TEST(AttackQueriesDeathTest, RefuseSquaresOffTheBoard) {
  const Position position;
  // For attackers_to, SQ_NONE is an accepted input with an empty answer, unlike
  // is_attacked_by_black below, which dies on it. This line runs in every build.
  EXPECT_TRUE(position.attackers_to(SQ_NONE, position.occupied()).empty());
  // The skip returns from the test, so the death expectations below run only where the index
  // checks are compiled in.
  if (!CHECKED_BUILD) GTEST_SKIP() << "preconditions are tested in debug and sanitizer builds";
  EXPECT_DEATH(position.is_attacked_by_black(SQ_NONE, position.occupied()), "index out of range");
  EXPECT_DEATH(position.is_attacked_by_white(Square(200), position.occupied()), "index out of range");
  EXPECT_DEATH(position.attackers_to(Square(82), position.occupied()), "index out of range");
}

}  // namespace
}  // namespace tavlon
