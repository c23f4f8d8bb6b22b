/*
 * Checks 16-bit moves, their USI text and the 32-bit form that adds a piece. The target square
 * takes bits 0 to 6 and the origin, or the dropped piece kind, the seven bits above; 0x4000 marks
 * a drop and 0x8000 a promotion. Tables of cases cover parsing and printing apart, then a sweep
 * over the 16-bit values runs the printer into the parser. The last tests cover constructors and
 * the arguments they refuse.
 */
#include "types/moves.h"

#include <gtest/gtest.h>

#include <string>

#include "types/text_form.h"

namespace tavlon {
namespace {

struct UsiParseCase {
  std::string text;
  int raw;  // -1 when the text is not a move
  // Makes the test framework show the text of a case and not its raw bytes.
  friend void PrintTo(const UsiParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class MoveFromUsi : public testing::TestWithParam<UsiParseCase> {};

TEST_P(MoveFromUsi, ReadsText) {
  const auto& c = GetParam();
  const auto move = Move::from_usi(c.text);
  if (c.raw < 0) {
    // The streamed value is evaluated only when the expectation fails, which is when move holds a
    // value to read.
    EXPECT_FALSE(move.has_value()) << move->raw();
  } else {
    ASSERT_TRUE(move.has_value());
    EXPECT_EQ(move->raw(), c.raw);
  }
}

// Squares count nine to a file from 1a = 0, so 7g is 6 * 9 + 6 = 60 and 7f is 59.
constexpr int SEVEN_G_SEVEN_F = 60 << 7 | 59;

// Special words must match exactly, including case and length, while text after a complete board
// move or drop is ignored. A plus sign counts only directly after a board move, so P*5e+ is the
// same as P*5e. Equal origin and target are accepted, as in 5e5e.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveFromUsi,
    testing::Values(UsiParseCase{"0000", 129}, UsiParseCase{"null", 129}, UsiParseCase{"none", 0},
                    UsiParseCase{"win", 387}, UsiParseCase{"resign", 258}, UsiParseCase{"NULL", -1},
                    UsiParseCase{"Win", -1}, UsiParseCase{"resign ", -1}, UsiParseCase{"", -1},
                    UsiParseCase{"7g7f", SEVEN_G_SEVEN_F}, UsiParseCase{"7g7f+", SEVEN_G_SEVEN_F | 0x8000},
                    UsiParseCase{"7g7fx", SEVEN_G_SEVEN_F}, UsiParseCase{"7g7f+x", SEVEN_G_SEVEN_F | 0x8000},
                    UsiParseCase{"7g7f \xc3\xa9", SEVEN_G_SEVEN_F}, UsiParseCase{"5e5e", 40 << 7 | 40},
                    UsiParseCase{"P*5e", 0x4000 | 1 << 7 | 40}, UsiParseCase{"G*1a", 0x4000 | 7 << 7 | 0},
                    UsiParseCase{"P*5e+", 0x4000 | 1 << 7 | 40}, UsiParseCase{"p*5e", -1},
                    UsiParseCase{"K*5e", -1}, UsiParseCase{"P*5", -1}, UsiParseCase{"7g7", -1},
                    UsiParseCase{"7j7f", -1}, UsiParseCase{"7g0f", -1}, UsiParseCase{"P*5j", -1},
                    UsiParseCase{"\xc3\xa9\xc3\xa9", -1}, UsiParseCase{"7g\xc3\xa9", -1},
                    UsiParseCase{"NONE7f", -1}));

struct UsiPrintCase {
  int raw;
  std::string text;
  friend void PrintTo(const UsiPrintCase& c, std::ostream* os) { *os << c.raw; }
};

class MoveToUsi : public testing::TestWithParam<UsiPrintCase> {};

TEST_P(MoveToUsi, PrintsText) {
  const Move move(static_cast<uint16_t>(GetParam().raw));
  EXPECT_EQ(move.to_usi(), GetParam().text);
  EXPECT_EQ(format_text("{}", move), GetParam().text);
}

// Values that name no move print as an empty string: piece kinds 0 and 8 in a drop, and squares
// from 81 up. The promotion bit on a drop is not printed.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveToUsi,
    testing::Values(UsiPrintCase{0, "none"}, UsiPrintCase{129, "null"}, UsiPrintCase{258, "resign"},
                    UsiPrintCase{387, "win"}, UsiPrintCase{516, ""}, UsiPrintCase{SEVEN_G_SEVEN_F, "7g7f"},
                    UsiPrintCase{70 << 7 | 10 | 0x8000, "8h2b+"}, UsiPrintCase{0x4000 | 1 << 7 | 40, "P*5e"},
                    UsiPrintCase{0x4000 | 1 << 7 | 40 | 0x8000, "P*5e"},
                    UsiPrintCase{0x4000 | 0 << 7 | 40, ""}, UsiPrintCase{0x4000 | 8 << 7 | 40, ""},
                    UsiPrintCase{60 << 7 | 81, ""}, UsiPrintCase{60 << 7 | 127, ""},
                    UsiPrintCase{81 << 7 | 40, ""}));

// Encoder against decoder over every board move, promotion and drop.
TEST(MoveUsi, EveryNormalMoveRoundTrips) {
  int checked = 0;
  for (int raw = 0; raw < 0x10000; ++raw) {
    const Move move(static_cast<uint16_t>(raw));
    // A drop with the promotion bit prints like the plain drop, so it would parse to a different
    // value.
    if (!move.is_normal() || (move.is_drop() && move.is_promotion())) continue;
    const auto parsed = Move::from_usi(move.to_usi());
    ASSERT_TRUE(parsed.has_value()) << raw;
    EXPECT_EQ(*parsed, move) << move.to_usi();
    ++checked;
  }
  // The exact count shows that is_normal lets through neither too many values nor too few: 13122
  // board moves and 567 drops, less 5.
  EXPECT_EQ(checked, 81 * 81 * 2 + 7 * 81 - 5);  // 1a1a ... 1e1e are the special values
}

TEST(Move, ConstructorsAndFields) {
  const Move normal = Move::new_normal(SQ_7G, SQ_7F);
  EXPECT_EQ(normal.raw(), SEVEN_G_SEVEN_F);
  EXPECT_EQ(normal.from(), SQ_7G);
  EXPECT_EQ(normal.to(), SQ_7F);
  EXPECT_FALSE(normal.is_drop());
  EXPECT_FALSE(normal.is_promotion());

  const Move promote = Move::new_promote(SQ_8H, SQ_2B);
  EXPECT_TRUE(promote.is_promotion());
  EXPECT_EQ(promote.from(), SQ_8H);

  const Move drop = Move::new_drop(SILVER, SQ_5E);
  EXPECT_TRUE(drop.is_drop());
  EXPECT_EQ(drop.dropped_piece(), SILVER);
  EXPECT_EQ(drop.to(), SQ_5E);

  // The special values are 0 to 4 times 129, which puts the same small square index in origin and
  // target.
  for (Move special : {MOVE_NONE, MOVE_NULL, MOVE_RESIGN, MOVE_WIN, MOVE_END}) {
    EXPECT_TRUE(special.is_special());
    EXPECT_FALSE(special.is_normal());
  }
  EXPECT_FALSE(Move(645).is_special());  // 5 * 129 is an ordinary board move
  EXPECT_TRUE(Move(645).is_normal());
}

TEST(Move32, ConstructorsKeepTheMoveAndThePieceAfterIt) {
  const Move32 normal = Move32::new_normal(SQ_7G, SQ_7F, B_PAWN);
  EXPECT_EQ(normal.move(), Move::new_normal(SQ_7G, SQ_7F));
  EXPECT_EQ(normal.piece_after_move(), B_PAWN);
  // The piece starts at bit 16, and a black pawn is 1.
  EXPECT_EQ(normal.raw(), static_cast<uint32_t>(SEVEN_G_SEVEN_F | 1 << 16));

  const Move32 promote = Move32::new_promote(SQ_8H, SQ_2B, W_BISHOP);
  // The constructor is given the piece before the move and stores the promoted one. A gold has no
  // promoted form and stays as it is.
  EXPECT_EQ(promote.piece_after_move(), W_HORSE);
  EXPECT_TRUE(promote.is_promotion());
  EXPECT_EQ(Move32::new_promote(SQ_5B, SQ_5A, B_GOLD).piece_after_move(), B_GOLD);

  const Move32 drop(Move::new_drop(PAWN, SQ_5E), W_PAWN);
  EXPECT_TRUE(drop.is_drop());
  EXPECT_EQ(drop.dropped_piece(), PAWN);
  // Nothing lies above the five piece bits 16 to 20, even for a white piece.
  EXPECT_EQ(drop.raw() >> 21, 0u);

  EXPECT_EQ(Move32(MOVE_RESIGN, NO_PIECE).raw(), 258u);
  EXPECT_EQ(format_text("{:?}", Move32(12345u)), "Move32(12345)");
}

TEST(MoveDeathTest, PromotingConstructorsRefuseWideSquares) {
  // Indexes from 128 up need an eighth bit, which would spill into the neighbouring field: a
  // target of 128 would set the lowest bit of the origin. The constructor aborts, and the test
  // matches the message it prints.
  EXPECT_DEATH(Move::new_promote(Square(128), SQ_1A), "from square index");
  EXPECT_DEATH(Move::new_promote(SQ_1A, Square(200)), "to square index");
  EXPECT_DEATH(Move32::new_normal(SQ_1A, SQ_1B, Piece(128)), "piece index fits in u8");
}

}  // namespace
}  // namespace tavlon
