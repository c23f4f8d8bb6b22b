/*
 * Checks a set of board squares held in two 64-bit words, from the bit layout up to the printed
 * form. Squares 0 to 62 live in the first word and the rest in the second, so the tests use
 * squares on both sides of that border. Random sets are compared with a plain list of squares,
 * which fixes the order of iteration and removal.
 */
#include "types/bitboard.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "types/text_form.h"

namespace tavlon {
namespace {

TEST(Bitboard, SquaresLandInTheirWords) {
  EXPECT_EQ(square_bb(SQ_1A), Bitboard(1, 0));
  EXPECT_EQ(square_bb(Square(62)), Bitboard(uint64_t{1} << 62, 0));
  EXPECT_EQ(square_bb(Square(63)), Bitboard(0, 1));
  // 9i is square 80, and 80 - 63 gives bit 17.
  EXPECT_EQ(square_bb(SQ_9I), Bitboard(0, uint64_t{1} << 17));
  // SQ_NONE gets a bit of its own just past the board. It is not part of BB_ALL, which has 81
  // bits.
  EXPECT_EQ(square_bb(SQ_NONE), Bitboard(0, uint64_t{1} << 18));
  EXPECT_EQ(BB_ALL.popcount(), 81);
  EXPECT_EQ(~BB_EMPTY, BB_ALL);
  EXPECT_EQ(alignof(Bitboard), 16u);
}

TEST(Bitboard, SetTestClearAndAscendingIteration) {
  std::mt19937_64 rng(7);
  for (int round = 0; round < 200; ++round) {
    Bitboard bb;
    std::vector<Square> expected;
    for (int s = 0; s < SQ_NB; ++s) {
      if (rng() % 3 == 0) {
        bb.set(Square(s));
        expected.push_back(Square(s));
      }
    }
    EXPECT_EQ(bb.popcount(), static_cast<int>(expected.size()));
    std::vector<Square> seen;
    for (Square sq : bb) seen.push_back(sq);
    EXPECT_EQ(seen, expected);

    // pop_lsb removes the square it returns, so it works on a copy and bb stays intact for the
    // clearing loop below.
    Bitboard rest = bb;
    seen.clear();
    while (rest.any()) seen.push_back(rest.pop_lsb());
    EXPECT_EQ(seen, expected);

    for (Square sq : expected) {
      EXPECT_TRUE(bb.test(sq));
      bb.clear(sq);
      EXPECT_FALSE(bb.test(sq));
    }
    EXPECT_TRUE(bb.empty());
  }
}

TEST(Bitboard, SetOperations) {
  const Bitboard a(0b1100, 0b11);
  const Bitboard b(0b1010, 0b10);
  EXPECT_EQ(a & b, Bitboard(0b1000, 0b10));
  EXPECT_EQ(a | b, Bitboard(0b1110, 0b11));
  EXPECT_EQ(a ^ b, Bitboard(0b0110, 0b01));
  // andnot keeps what is in a and not in b: 1100 without 1010 leaves 0100. The operands are not in
  // the order of the SSE instruction of that name, which negates its first one.
  EXPECT_EQ(a.andnot(b), Bitboard(0b0100, 0b01));
  // The complement stays within the 81 squares, otherwise the union on the next line would have
  // more bits than BB_ALL.
  EXPECT_EQ((~a & a), BB_EMPTY);
  EXPECT_EQ((~a | a), BB_ALL);
}

TEST(Bitboard, DebugFormPrintsRankIFirstAndFileNineLeftmost) {
  EXPECT_EQ(format_text("{:?}", square_bb(SQ_1A)),
            "Bitboard(\n"
            "  000000000\n"
            "  000000000\n"
            "  000000000\n"
            "  000000000\n"
            "  000000000\n"
            "  000000000\n"
            "  000000000\n"
            "  000000000\n"
            "  000000001\n"
            ")");
  // One corner, the centre and an off-centre square on the bottom row would expose a mirrored or
  // transposed board.
  Bitboard bb = square_bb(SQ_9I);
  bb.set(SQ_5E);
  bb.set(SQ_8A);
  EXPECT_EQ(debug_string(bb),
            "Bitboard(\n"
            "  100000000\n"
            "  000000000\n"
            "  000000000\n"
            "  000000000\n"
            "  000010000\n"
            "  000000000\n"
            "  000000000\n"
            "  000000000\n"
            "  010000000\n"
            ")");
}

}  // namespace
}  // namespace tavlon
