#include "board/codecs/apery_move.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace tavlon {
namespace {

struct UsiCase {
  std::string_view usi;
  std::optional<uint16_t> apery;
};

class AperyFromUsi : public testing::TestWithParam<UsiCase> {};

TEST_P(AperyFromUsi, ConvertsTheParsedMove) { EXPECT_EQ(apery_move_from_usi(GetParam().usi), GetParam().apery); }

INSTANTIATE_TEST_SUITE_P(
    Texts, AperyFromUsi,
    testing::Values(UsiCase{"7g7f", uint16_t{60 << 7 | 59}},
                    // A drop's origin is the dropped type plus 80, without a drop flag.
                    UsiCase{"P*7f", uint16_t{81 << 7 | 59}}, UsiCase{"G*5e", uint16_t{87 << 7 | 40}},
                    // Promotion moves from bit 15 to bit 14.
                    UsiCase{"7c7b+", uint16_t{0x4000 | 56 << 7 | 55}},
                    UsiCase{"none", uint16_t{0}}, UsiCase{"null", uint16_t{129}}, UsiCase{"0000", uint16_t{129}},
                    UsiCase{"resign", uint16_t{258}}, UsiCase{"win", uint16_t{387}},
                    UsiCase{"7j7f", std::nullopt}, UsiCase{"K*5e", std::nullopt}));

TEST(AperyMove, EveryWellFormedMoveComesBackFromItsAperyForm) {
  for (const Move special : {MOVE_NONE, MOVE_NULL, MOVE_RESIGN, MOVE_WIN, MOVE_END}) {
    EXPECT_EQ(to_apery(special), special.raw());
    EXPECT_EQ(move_from_apery(special.raw()), special);
  }
  for (uint8_t to = 0; to < SQ_NB; ++to) {
    for (uint8_t from = 0; from < SQ_NB; ++from) {
      for (const Move move : {Move::new_normal(Square(from), Square(to)), Move::new_promote(Square(from), Square(to))}) {
        ASSERT_EQ(move_from_apery(to_apery(move)), move) << move.to_usi();
        ASSERT_EQ(to_apery(move) & 0x8000, 0);
      }
    }
    for (uint8_t type = PAWN; type <= GOLD; ++type) {
      const Move drop = Move::new_drop(PieceType(type), Square(to));
      ASSERT_EQ(to_apery(drop) >> 7 & 0x7F, type + 80);
      ASSERT_EQ(move_from_apery(to_apery(drop)), drop) << drop.to_usi();
    }
  }
  // Bit 15 is not part of the Apery move.
  EXPECT_EQ(move_from_apery(0x8000 | 60 << 7 | 59), Move::new_normal(SQ_7G, SQ_7F));
}

TEST(AperyMove32, AddsTheMovedAndCapturedTypesFromThePosition) {
  // After 7g7f 3c3d: the bishop takes its counterpart on 2b and promotes.
  const auto position =
      Position::from_sfen("lnsgkgsnl/1r5+b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3");
  ASSERT_TRUE(position.has_value());
  const uint32_t apery16 = 0x4000 | SQ_8H << 7 | SQ_2B;
  EXPECT_EQ(apery_move32_from_move(*position, Move::new_promote(SQ_8H, SQ_2B)),
            apery16 | BISHOP << 16 | (W_HORSE & 0x0F) << 20);
  EXPECT_EQ(apery_move32_from_move(*position, Move::new_normal(SQ_6G, SQ_6F)), uint32_t{SQ_6G << 7 | SQ_6F | PAWN << 16});
  // The move's own piece field plays no part: the squares are read, even when empty.
  EXPECT_EQ(apery_move32_from_move(*position, Move::new_normal(SQ_5E, SQ_5D)), uint32_t{SQ_5E << 7 | SQ_5D});
  // Drops, specials and moves off the board keep their 16-bit form.
  EXPECT_EQ(apery_move32_from_move(*position, Move::new_drop(GOLD, SQ_5E)), 87u << 7 | 40);
  EXPECT_EQ(apery_move32_from_move(*position, MOVE_NULL), 129u);
  EXPECT_EQ(apery_move32_from_move(*position, Move(static_cast<uint16_t>(81 << 7 | 5))), 81u << 7 | 5);
}

}  // namespace
}  // namespace tavlon
