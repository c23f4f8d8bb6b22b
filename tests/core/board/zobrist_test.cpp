/*
 * Pins a few Zobrist constants to literal values, then checks the properties that hashing by XOR
 * relies on: distinct, non-zero keys for real pieces, and zero entries where nothing should be
 * hashed.
 */
#include "board/zobrist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tavlon {
namespace {

TEST(Zobrist, PublishedConstants) {
  EXPECT_EQ(ZOBRIST_SIDE, 0x909d1e2758b29699ULL);
  EXPECT_EQ(ZOBRIST_PAWN_SEED, 0xc2b1ab598a3406e5ULL);
  EXPECT_EQ(ZOBRIST_PSQ[1][0], 0x18eb44a8969b4411ULL);
  EXPECT_EQ(ZOBRIST_HAND[0][1], 0x2af2b058bd369fb8ULL);
}

TEST(Zobrist, PieceSquareKeysAreDistinctAndNonZero) {
  std::vector<uint64_t> keys;
  for (int piece = 1; piece < 32; ++piece) {
    for (int square = 0; square < 81; ++square) keys.push_back(ZOBRIST_PSQ[piece][square]);
  }
  // 31 piece rows times 81 squares give 2511 keys.
  ASSERT_EQ(keys.size(), 2511u);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), 0u), 0);
  // Sorting puts equal keys side by side, so adjacent_find would meet a duplicate.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

// XOR with zero leaves a key unchanged, so these entries add nothing to a hash.
TEST(Zobrist, NoPieceRowNoSquareColumnAndEmptyHandKindAreZero) {
  for (int square = 0; square < 82; ++square) EXPECT_EQ(ZOBRIST_PSQ[0][square], 0u);
  for (int piece = 0; piece < 32; ++piece) EXPECT_EQ(ZOBRIST_PSQ[piece][81], 0u);
  for (int color = 0; color < 2; ++color) {
    EXPECT_EQ(ZOBRIST_HAND[color][0], 0u);
    for (int kind = 1; kind < 8; ++kind) EXPECT_NE(ZOBRIST_HAND[color][kind], 0u);
  }
}

}  // namespace
}  // namespace tavlon
