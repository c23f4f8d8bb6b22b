#include "training/move_label.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "board/movegen/legal.h"
#include "support/random_games.h"

namespace tavlon {
namespace {

struct LabelCase {
  const char* usi;
  Color turn;
  std::optional<int> label;
  std::optional<int> compact;
};

class MoveLabels : public testing::TestWithParam<LabelCase> {};

TEST_P(MoveLabels, FollowTheRule) {
  const LabelCase& c = GetParam();
  const Move move = Move::from_usi(c.usi).value();
  const std::optional<MoveLabel> label = MoveLabel::from_move(move, c.turn);
  ASSERT_EQ(label.has_value(), c.label.has_value()) << c.usi;
  if (!label) return;
  EXPECT_EQ(label->value, *c.label) << c.usi;
  const std::optional<CompactMoveLabel> compact = compact_move_label(move, c.turn);
  ASSERT_EQ(compact.has_value(), c.compact.has_value()) << c.usi;
  if (compact) {
    EXPECT_EQ(compact->value, *c.compact) << c.usi;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Worked, MoveLabels,
    testing::Values(LabelCase{"7g7f", BLACK, 59, 53}, LabelCase{"3c3d", WHITE, 59, 53},
                    LabelCase{"8i7g", BLACK, 789, 618}, LabelCase{"8h2b+", BLACK, 982, 679},
                    LabelCase{"P*5e", BLACK, 1660, 1000}, LabelCase{"P*5e", WHITE, 1660, 1000},
                    LabelCase{"G*1a", BLACK, 2106, 1415}, LabelCase{"P*1a", BLACK, 1620, std::nullopt},
                    LabelCase{"P*9a", BLACK, 1692, std::nullopt},
                    // Promotion far from the zone: a label, but not a valid one.
                    LabelCase{"5i5h+", BLACK, 10 * 81 + 43, std::nullopt},
                    LabelCase{"none", BLACK, std::nullopt, std::nullopt},
                    LabelCase{"null", WHITE, std::nullopt, std::nullopt},
                    LabelCase{"resign", BLACK, std::nullopt, std::nullopt},
                    LabelCase{"win", BLACK, std::nullopt, std::nullopt}));

struct RawCase {
  std::uint16_t raw;
  std::optional<int> label;
};

class RawMoveLabels : public testing::TestWithParam<RawCase> {};

TEST_P(RawMoveLabels, CoverMalformedMoves) {
  const auto [raw, expected] = GetParam();
  const std::optional<MoveLabel> label = MoveLabel::from_move(Move(raw), BLACK);
  ASSERT_EQ(label.has_value(), expected.has_value()) << raw;
  if (label) {
    EXPECT_EQ(label->value, *expected) << raw;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, RawMoveLabels,
    testing::Values(RawCase{516, std::nullopt},                                  // MOVE_END
                    RawCase{Move::DROP_FLAG | 0 << 7 | 40, std::nullopt},         // drop of type 0
                    RawCase{Move::DROP_FLAG | 8 << 7 | 40, std::nullopt},         // drop of type 8
                    RawCase{Move::DROP_FLAG | 1 << 7 | 81, std::nullopt},         // destination 81
                    RawCase{81 << 7 | 40, std::nullopt},                          // origin 81
                    RawCase{Move::DROP_FLAG | Move::PROMOTE_FLAG | 1 << 7 | 40, 1660},  // flag ignored
                    RawCase{40 << 7 | 40, 7 * 81 + 40},                           // onto its own square
                    RawCase{Move::PROMOTE_FLAG | 40 << 7 | 40, 17 * 81 + 40}));

// Every legal move of random positions has a structurally valid label, its compact label is the
// table's, the compact table inverts it, and White's move gets the label of Black's move seen
// from the other side.
TEST(MoveLabels, LegalMovesOfRandomPositionsAgreeWithTheTables) {
  std::mt19937_64 rng(7);
  std::size_t checked = 0;
  for (int round = 0; round < 2000; ++round) {
    const Position position = test::random_position(rng, rng() % 160);
    const Color us = position.side_to_move();
    for (const Move move : generate_all_legal_moves(position)) {
      const std::optional<MoveLabel> label = MoveLabel::from_move(move, us);
      ASSERT_TRUE(label.has_value()) << move.to_usi();
      const CompactLabelEntry entry = MOVE_LABEL_TO_COMPACT[label->value];
      ASSERT_EQ(entry.present, 1) << move.to_usi() << " on " << position.to_sfen();
      const std::optional<CompactMoveLabel> compact = compact_move_label(move, us);
      ASSERT_TRUE(compact.has_value());
      EXPECT_EQ(compact->value, entry.compact);
      EXPECT_EQ(compact->label(), *label);

      const auto flip = [](Square sq) { return Square(SQ_NB - 1 - sq); };
      const Move mirrored = move.is_drop() ? Move::new_drop(move.dropped_piece(), flip(move.to()))
                            : move.is_promotion() ? Move::new_promote(flip(move.from()), flip(move.to()))
                                                  : Move::new_normal(flip(move.from()), flip(move.to()));
      EXPECT_EQ(MoveLabel::from_move(mirrored, ~us), label) << move.to_usi();
      ++checked;
    }
  }
  EXPECT_GT(checked, 50000u);
}

}  // namespace
}  // namespace tavlon
