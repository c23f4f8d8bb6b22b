/*
 * Checks a hand of captured pieces packed into one 32-bit number, with a bit field for each kind.
 * Adding and removing pieces must leave the neighbouring fields alone, and the superiority test
 * must compare kind by kind.
 */
#include "types/hand.h"

#include <gtest/gtest.h>

namespace tavlon {
namespace {

TEST(Hand, EachFieldHoldsItsLargestCountWithoutDisturbingTheOthers) {
  Hand hand;
  for (int hp = 0; hp < HAND_PIECE_NB; ++hp) hand.add(HandPiece(hp), HAND_MAX_COUNT[hp]);
  // The pawn field takes the low five bits, 0x1F = 31, and the top digit is gold with 7. The two
  // digits of 3 are bishop and rook.
  EXPECT_EQ(hand.raw(), 0x7337771Fu);
  // The mask covers spare bits between the fields, which stay clear even at the largest counts.
  EXPECT_EQ(hand.raw() & HAND_BORROW_MASK, 0u);
  for (int hp = 0; hp < HAND_PIECE_NB; ++hp) EXPECT_EQ(hand.count(HandPiece(hp)), HAND_MAX_COUNT[hp]);

  hand.sub(HAND_BISHOP, 3);
  hand.sub(HAND_PAWN);
  EXPECT_FALSE(hand.has(HAND_BISHOP));
  EXPECT_EQ(hand.count(HAND_PAWN), 30u);
  EXPECT_EQ(hand.count(HAND_ROOK), 3u);
  EXPECT_EQ(hand.count(HAND_SILVER), 7u);
}

TEST(Hand, PacksCountsAtTheirIncrements) {
  Hand hand;
  hand.add(HAND_PAWN, 2);
  hand.add(HAND_GOLD);
  hand.add(HAND_ROOK);
  // Gold adds 0x10000000, rook 0x01000000 and the two pawns 2.
  EXPECT_EQ(hand.raw(), 0x11000002u);
  EXPECT_EQ(Hand(0x11000002u), hand);
  EXPECT_TRUE(Hand().empty());
}

TEST(Hand, SuperiorityComparesEveryKind) {
  Hand base;
  base.add(HAND_PAWN, 3);
  base.add(HAND_GOLD, 2);
  base.add(HAND_LANCE);

  for (int hp = 0; hp < HAND_PIECE_NB; ++hp) {
    Hand more = base;
    more.add(HandPiece(hp));
    EXPECT_TRUE(more.is_superior_or_equal(base)) << hp;
    EXPECT_FALSE(base.is_superior_or_equal(more)) << hp;
  }
  EXPECT_TRUE(base.is_superior_or_equal(base));

  Hand traded = base;  // one more pawn, one gold fewer: neither covers the other
  traded.add(HAND_PAWN);
  traded.sub(HAND_GOLD);
  // Comparing the raw numbers would not do: base has the larger one, since gold sits in the top
  // digit, yet it does not cover the extra pawn.
  EXPECT_FALSE(traded.is_superior_or_equal(base));
  EXPECT_FALSE(base.is_superior_or_equal(traded));
}

TEST(Hand, SuperiorityAtFullFields) {
  Hand full;
  for (int hp = 0; hp < HAND_PIECE_NB; ++hp) full.add(HandPiece(hp), HAND_MAX_COUNT[hp]);
  EXPECT_TRUE(full.is_superior_or_equal(Hand()));
  EXPECT_FALSE(Hand().is_superior_or_equal(full));
  for (int hp = 0; hp < HAND_PIECE_NB; ++hp) {
    Hand one;
    one.add(HandPiece(hp));
    EXPECT_TRUE(full.is_superior_or_equal(one));
    EXPECT_FALSE(one.is_superior_or_equal(full));
  }
}

}  // namespace
}  // namespace tavlon
