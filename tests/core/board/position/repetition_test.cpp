#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/positions.h"
#include "board/position/position.h"

namespace tavlon {
namespace {

using test_positions::START;

struct Ply {
  std::string move;
  RepetitionState state;
  int count;
  int distance;
};

struct RepetitionCase {
  std::string name;
  std::string sfen;
  std::vector<Ply> plies;
  friend void PrintTo(const RepetitionCase& c, std::ostream* os) { *os << c.name; }
};

class Repetition : public testing::TestWithParam<RepetitionCase> {};

TEST_P(Repetition, VerdictOfEachPly) {
  auto position = Position::from_sfen(GetParam().sfen);
  ASSERT_TRUE(position.has_value());
  for (const Ply& ply : GetParam().plies) {
    position->do_move(test_positions::legal_move(*position, ply.move));
    const StateInfo& st = position->state();
    EXPECT_EQ(st.repetition_state, ply.state) << ply.move << " at ply " << st.plies_from_root;
    EXPECT_EQ(st.repetition_count, ply.count) << ply.move << " at ply " << st.plies_from_root;
    EXPECT_EQ(st.repetition_chain_count, ply.count);
    EXPECT_EQ(st.repetition_distance, ply.distance) << ply.move << " at ply " << st.plies_from_root;
  }
}

constexpr auto NONE = RepetitionState::None;
constexpr auto DRAW = RepetitionState::Draw;
INSTANTIATE_TEST_SUITE_P(
    Cases, Repetition,
    testing::Values(
        RepetitionCase{"RookShuffleDrawsAndCountsToThree", START,
                       {{"2h3h", NONE, 0, 0}, {"8b7b", NONE, 0, 0}, {"3h2h", NONE, 0, 0},
                        {"7b8b", DRAW, 1, 4}, {"2h3h", DRAW, 1, 4}, {"8b7b", DRAW, 1, 4},
                        {"3h2h", DRAW, 1, 4}, {"7b8b", DRAW, 2, 4}, {"2h3h", DRAW, 2, 4},
                        {"8b7b", DRAW, 2, 4}, {"3h2h", DRAW, 2, 4}, {"7b8b", DRAW, 3, -4}}},
        // Black's rook checks on every move; the king steps between 1a and 2a.
        RepetitionCase{"ContinuousCheckWinsForTheCheckedSide",
                       "8k/9/9/9/9/9/9/9/K5R2 b - 1",
                       {{"3i1i", NONE, 0, 0}, {"1a2a", NONE, 0, 0}, {"1i2i", NONE, 0, 0},
                        {"2a1a", NONE, 0, 0}, {"2i1i", RepetitionState::Win, 1, 4},
                        {"1a2a", RepetitionState::Lose, 1, 4}}},
        // The check on 1i is first repeated after a quiet rook move (a draw); repeated again
        // after checks only, the earlier verdict differs, so it stays a draw.
        RepetitionCase{"EarlierDifferentVerdictKeepsTheDraw",
                       "8k/9/9/9/9/9/9/9/K5R2 b - 1",
                       {{"3i1i", NONE, 0, 0}, {"1a2a", NONE, 0, 0}, {"1i3i", NONE, 0, 0},
                        {"2a1a", DRAW, 1, 4}, {"3i1i", DRAW, 1, 4}, {"1a2a", DRAW, 1, 4},
                        {"1i2i", NONE, 0, 0}, {"2a1a", NONE, 0, 0}, {"2i1i", DRAW, 2, 4}}},
        // White takes a pawn and Black drops it back: the same board with one pawn more in
        // White's hand eight plies later.
        RepetitionCase{"MoreInHandIsSuperior",
                       "8k/9/9/4g4/4P4/9/9/9/K8 w P 1",
                       {{"5d5e", NONE, 0, 0}, {"9i8i", NONE, 0, 0}, {"5e5d", NONE, 0, 0},
                        {"P*5e", NONE, 0, 0}, {"1a2a", NONE, 0, 0}, {"8i8h", NONE, 0, 0},
                        {"2a1a", NONE, 0, 0}, {"8h9i", RepetitionState::Superior, 0, 8}}},
        // White drops a pawn that Black takes: the same board with one pawn fewer.
        RepetitionCase{"LessInHandIsInferior",
                       "8k/9/9/9/9/4G4/9/9/K8 w p 1",
                       {{"P*5e", NONE, 0, 0}, {"5f5e", NONE, 0, 0}, {"1a2a", NONE, 0, 0},
                        {"5e5f", NONE, 0, 0}, {"2a2b", NONE, 0, 0}, {"9i8i", NONE, 0, 0},
                        {"2b1a", NONE, 0, 0}, {"8i9i", RepetitionState::Inferior, 0, 8}}}));

TEST(RepetitionSearch, NeverLooksPastTheRoot) {
  Position position;
  const std::vector<std::string> cycle{"2h3h", "8b7b", "3h2h", "7b8b"};
  auto play = [&](const std::string& text) {
    position.do_move(position.move32_from_move(Move::from_usi(text).value_or(MOVE_NONE)));
  };
  for (const auto& move : cycle) play(move);
  ASSERT_EQ(position.state().repetition_count, 1);
  position.reset_state_stack();
  EXPECT_EQ(position.state().repetition_count, 0);
  for (std::size_t i = 0; i < 3; ++i) play(cycle[i]);
  EXPECT_EQ(position.state().repetition_state, RepetitionState::None);
  play(cycle[3]);
  // Without the new root this would be the second repetition.
  EXPECT_EQ(position.state().repetition_count, 1);
  EXPECT_EQ(position.state().repetition_state, RepetitionState::Draw);
}

}  // namespace
}  // namespace tavlon
