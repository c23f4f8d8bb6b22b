#include "training/label_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace tavlon {
namespace {

// The published number of structurally valid labels per class: an independent check of the rule.
constexpr std::array<int, 27> VALID_PER_CLASS = {72, 64, 64, 72, 72, 72, 64, 64, 40, 40, 27, 24, 24, 24,
                                                 24, 72, 49, 49, 24, 24, 72, 72, 63, 81, 81, 81, 81};

TEST(LabelTables, ValidLabelsPerClassMatchTheRule) {
  std::array<int, 27> counts{};
  for (int label = 0; label < MOVE_LABEL_COUNT; ++label) {
    if (MOVE_LABEL_TO_COMPACT[label].present != 0) ++counts[label / LABEL_SQUARES];
  }
  EXPECT_EQ(counts, VALID_PER_CLASS);
}

TEST(LabelTables, CompactLabelsNumberValidLabelsInOrderAndInvert) {
  int next = 0;
  for (int label = 0; label < MOVE_LABEL_COUNT; ++label) {
    const CompactLabelEntry entry = MOVE_LABEL_TO_COMPACT[label];
    if (entry.present == 0) {
      EXPECT_EQ(entry.compact, 0) << label;
      continue;
    }
    EXPECT_EQ(entry.compact, next) << label;
    EXPECT_EQ(COMPACT_TO_MOVE_LABEL[entry.compact], label);
    ++next;
  }
  EXPECT_EQ(next, COMPACT_MOVE_LABEL_COUNT);
}

TEST(LabelTables, CompactTableEnds) {
  constexpr std::array<std::uint16_t, 10> head = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10};
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(COMPACT_TO_MOVE_LABEL[i], head[i]);
  EXPECT_EQ(COMPACT_TO_MOVE_LABEL[1493], 2184);
  EXPECT_EQ(COMPACT_TO_MOVE_LABEL[1494], 2185);
  EXPECT_EQ(COMPACT_TO_MOVE_LABEL[1495], 2186);
}

struct WorkedLabel {
  int label;
  int compact;  // -1: not structurally valid
};

class WorkedLabels : public testing::TestWithParam<WorkedLabel> {};

TEST_P(WorkedLabels, HaveTheirCompactLabel) {
  const auto [label, compact] = GetParam();
  const CompactLabelEntry entry = MOVE_LABEL_TO_COMPACT[label];
  if (compact < 0) {
    EXPECT_EQ(entry.present, 0);
  } else {
    EXPECT_EQ(entry.present, 1);
    EXPECT_EQ(entry.compact, compact);
  }
}

// 7g7f, knight 8i7g, 8h2b+, pawn drop on 5e, gold drop on 1a, pawn drop on 1a, forward onto the
// mover's own back rank.
INSTANTIATE_TEST_SUITE_P(Labels, WorkedLabels,
                         testing::Values(WorkedLabel{59, 53}, WorkedLabel{789, 618}, WorkedLabel{982, 679},
                                         WorkedLabel{1660, 1000}, WorkedLabel{2106, 1415},
                                         WorkedLabel{1620, -1}, WorkedLabel{8, -1}));

struct DirectionCase {
  int origin;
  int destination;
  int expected;
};

class DirectionClasses : public testing::TestWithParam<DirectionCase> {};

TEST_P(DirectionClasses, FollowTheTestOrder) {
  const auto [origin, destination, expected] = GetParam();
  EXPECT_EQ(direction_class(origin, destination), expected);
}

constexpr int sq(int file_index, int rank_index) { return file_index * 9 + rank_index; }

// From the centre (file index 4, rank index 4); forward is toward rank index 0.
INSTANTIATE_TEST_SUITE_P(
    Directions, DirectionClasses,
    testing::Values(DirectionCase{sq(4, 4), sq(4, 1), 0}, DirectionCase{sq(4, 4), sq(5, 3), 1},
                    DirectionCase{sq(4, 4), sq(3, 3), 2}, DirectionCase{sq(4, 4), sq(5, 4), 3},
                    DirectionCase{sq(4, 4), sq(3, 4), 4}, DirectionCase{sq(4, 4), sq(4, 6), 5},
                    DirectionCase{sq(4, 4), sq(5, 5), 6}, DirectionCase{sq(4, 4), sq(3, 5), 7},
                    DirectionCase{sq(4, 4), sq(4, 4), 7}, DirectionCase{sq(4, 4), sq(5, 2), 8},
                    DirectionCase{sq(4, 4), sq(3, 2), 9}, DirectionCase{sq(4, 4), sq(2, 2), 2},
                    DirectionCase{sq(4, 4), sq(3, 1), 2}, DirectionCase{sq(4, 4), sq(6, 2), 1}));

}  // namespace
}  // namespace tavlon
