#include "board/lookup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "board/attack_tables.h"
#include "core/square_sets.h"

namespace tavlon {
namespace {

using test::squares;

// The (file step, rank step) from a toward b when they share a line, else (0, 0).
std::pair<int, int> unit_step(int a, int b) {
  const int df = b / 9 - a / 9;
  const int dr = b % 9 - a % 9;
  if (a == b || (df != 0 && dr != 0 && std::abs(df) != std::abs(dr))) return {0, 0};
  return {(df > 0) - (df < 0), (dr > 0) - (dr < 0)};
}

TEST(BetweenTable, SlotsAndDistinctSets) {
  const BetweenTable& table = between_table();
  std::set<int> slots_used;
  std::set<std::pair<uint64_t, uint64_t>> distinct;
  for (int a = 0; a <= SQ_NB; ++a) {
    for (int b = 0; b <= SQ_NB; ++b) {
      EXPECT_EQ(table.index[a][b], table.index[b][a]);
      if (a < b && table.index[a][b] != 0) {
        EXPECT_TRUE(slots_used.insert(table.index[a][b]).second) << "slot shared by two pairs";
        const Bitboard bb = table.slots[table.index[a][b]];
        distinct.insert({bb.first(), bb.second()});
      }
    }
  }
  EXPECT_EQ(slots_used.size(), 784u);
  EXPECT_EQ(*slots_used.begin(), 1);
  EXPECT_EQ(*slots_used.rbegin(), 784);
  EXPECT_EQ(distinct.size(), 637u);
  EXPECT_EQ(table.slots[0], BB_EMPTY);
  // Numbered in order of a, then b: the first pair is 1a-1c.
  EXPECT_EQ(table.index[SQ_1A][SQ_1C], 1);
}

// The between set against a walk from a toward b that stops at b.
TEST(BetweenTable, MatchesTheWalkForEveryPair) {
  for (int a = 0; a <= SQ_NB; ++a) {
    for (int b = 0; b <= SQ_NB; ++b) {
      const auto [file_step, rank_step] = a < SQ_NB && b < SQ_NB ? unit_step(a, b) : std::pair{0, 0};
      Bitboard expected;
      if (file_step != 0 || rank_step != 0) {
        expected = ray_attacks(Square(a), static_cast<int8_t>(file_step), static_cast<int8_t>(rank_step),
                               square_bb(Square(b)))
                       .andnot(square_bb(Square(b)));
      }
      ASSERT_EQ(between_bb(Square(a), Square(b)), expected) << a << " " << b;
    }
  }
  EXPECT_EQ(between_bb(SQ_1A, SQ_9I), squares({SQ_2B, SQ_3C, SQ_4D, SQ_5E, SQ_6F, SQ_7G, SQ_8H}));
  EXPECT_EQ(between_bb(SQ_5E, SQ_5E), BB_EMPTY);
  EXPECT_EQ(between_bb(SQ_5E, SQ_5F), BB_EMPTY);
  EXPECT_EQ(between_bb(SQ_5E, SQ_6G), BB_EMPTY);
}

TEST(DirectionTable, CodesFollowTheStep) {
  const DirectionTable& table = direction_table();
  EXPECT_EQ(table[40][80], -128);
  EXPECT_EQ(table[80][40], 1);
  EXPECT_EQ(table[40][4], 2);
  EXPECT_EQ(table[40][36], 8);
  EXPECT_EQ(table[SQ_5E][SQ_6D], DIR_P8);
  EXPECT_EQ(table[SQ_5E][SQ_4F], DIR_M8);
  EXPECT_EQ(table[SQ_5E][SQ_5I], DIR_P1);
  EXPECT_EQ(table[SQ_5E][SQ_9E], DIR_P9);
  EXPECT_EQ(table[SQ_5E][SQ_5E], DIR_NONE);
  EXPECT_EQ(table[SQ_5E][SQ_6G], DIR_NONE);
  for (int s = 0; s <= SQ_NB; ++s) {
    EXPECT_EQ(table[s][SQ_NONE], DIR_NONE);
    EXPECT_EQ(table[SQ_NONE][s], DIR_NONE);
  }
  // Directions are opposite both ways and agree with the shared line.
  for (int a = 0; a < SQ_NB; ++a) {
    for (int b = 0; b < SQ_NB; ++b) {
      const auto [file_step, rank_step] = unit_step(a, b);
      EXPECT_EQ(table[a][b] != DIR_NONE, file_step != 0 || rank_step != 0);
      if (table[a][b] == DIR_NONE) continue;
      EXPECT_NE(table[a][b], table[b][a]);
      EXPECT_TRUE(line_table()[a][line_code(Square(a), Square(b))].test(Square(b)));
      EXPECT_EQ(line_table()[a][line_code(Square(a), Square(b))], line_table()[b][line_code(Square(a), Square(b))]);
    }
  }
}

TEST(Aligned, SameLineSameSide) {
  EXPECT_TRUE(aligned(SQ_6E, SQ_7E, SQ_9E));
  EXPECT_FALSE(aligned(SQ_4E, SQ_6E, SQ_5E));
  EXPECT_FALSE(aligned(SQ_6G, SQ_5E, SQ_5A));
  EXPECT_FALSE(aligned(SQ_5E, SQ_6G, SQ_5A));
  EXPECT_TRUE(aligned(SQ_2B, SQ_8H, SQ_9I));
  EXPECT_FALSE(aligned(SQ_NONE, SQ_5E, SQ_5A));
  EXPECT_FALSE(aligned(SQ_5E, SQ_5E, SQ_5E));
}

TEST(LineTable, FullLinesThroughTheSquare) {
  const LineTable& table = line_table();
  EXPECT_EQ(table[40][LINE_FILE], FILE_MASKS[FILE_5]);
  EXPECT_EQ(table[0][LINE_DIAGONAL_10], squares({SQ_1A, SQ_2B, SQ_3C, SQ_4D, SQ_5E, SQ_6F, SQ_7G, SQ_8H, SQ_9I}));
  EXPECT_EQ(table[SQ_1I][LINE_DIAGONAL_8], squares({SQ_1I, SQ_2H, SQ_3G, SQ_4F, SQ_5E, SQ_6D, SQ_7C, SQ_8B, SQ_9A}));
  EXPECT_EQ(table[SQ_1A][LINE_DIAGONAL_8], square_bb(SQ_1A));
  EXPECT_EQ(table[SQ_3E][LINE_RANK].popcount(), 9);
  EXPECT_EQ(line_code(SQ_5E, SQ_5A), LINE_FILE);
  EXPECT_EQ(line_code(SQ_5E, SQ_1E), LINE_RANK);
  EXPECT_EQ(line_code(SQ_5E, SQ_9I), LINE_DIAGONAL_10);
  EXPECT_EQ(line_code(SQ_5E, SQ_9A), LINE_DIAGONAL_8);
}

TEST(LookupDeathTest, RefusesSquaresAboveNone) {
  if (!CHECKED_BUILD) GTEST_SKIP() << "preconditions are tested in debug and sanitizer builds";
  EXPECT_DEATH(between_bb(Square(82), SQ_1A), "index out of range");
  EXPECT_DEATH(aligned(SQ_1A, SQ_1B, Square(200)), "index out of range");
}

}  // namespace
}  // namespace tavlon
