#include "records/formats/csa/csa_move.h"

#include <gtest/gtest.h>

#include "support/positions.h"
#include "board/position/handicap_preset.h"
#include "board/position/position.h"

namespace tavlon {
namespace {

using test_positions::position_of;

// Widened only: some of these moves are not legal, which reading CSA text does not test.
Move32 usi(const Position& position, std::string_view text) {
  return position.move32_from_move(Move::from_usi(text).value_or(MOVE_NONE));
}

struct CsaReadCase {
  const char* sfen;
  const char* csa;
  const char* usi;  // the move it must read as, or "" for nothing
};

class CsaRead : public testing::TestWithParam<CsaReadCase> {};

TEST_P(CsaRead, ReadsAgainstThePosition) {
  const CsaReadCase& c = GetParam();
  const Position position = position_of(c.sfen);
  const std::optional<Move32> move = move_from_csa(position, c.csa);
  if (*c.usi == '\0') {
    EXPECT_FALSE(move.has_value()) << debug_string(*move);
  } else {
    ASSERT_TRUE(move.has_value());
    EXPECT_EQ(*move, usi(position, c.usi));
  }
}

constexpr const char* WHITE_START = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";
constexpr const char* PROMOTED_ON_7G = "4k4/9/9/9/9/9/2+P6/9/4K4 b RPp 1";

INSTANTIATE_TEST_SUITE_P(
    Texts, CsaRead,
    testing::Values(
        CsaReadCase{START_SFEN.data(), "+7776FU", "7g7f"},
        CsaReadCase{START_SFEN.data(), "7776FU", "7g7f"},
        CsaReadCase{START_SFEN.data(), "-7776FU", ""},
        CsaReadCase{WHITE_START, "+7776FU", ""},
        CsaReadCase{WHITE_START, "-3334FU", "3c3d"},
        CsaReadCase{WHITE_START, "3334FU", "3c3d"},
        CsaReadCase{WHITE_START, "7776FU", ""},  // a Black piece on the origin
        CsaReadCase{START_SFEN.data(), "5958OU", "5i5h"},
        CsaReadCase{START_SFEN.data(), "8822UM", "8h2b+"},
        CsaReadCase{START_SFEN.data(), "8822KA", "8h2b"},
        CsaReadCase{START_SFEN.data(), "7776TO", "7g7f+"},  // promotion; legality is the caller's
        CsaReadCase{START_SFEN.data(), "6958NK", ""},       // a gold has no promoted code
        CsaReadCase{START_SFEN.data(), "5958KI", ""},       // not the piece on the origin
        CsaReadCase{START_SFEN.data(), "5556FU", ""},       // empty origin
        CsaReadCase{PROMOTED_ON_7G, "7776FU", ""},
        CsaReadCase{PROMOTED_ON_7G, "7776TO", "7g7f"},
        CsaReadCase{PROMOTED_ON_7G, "0055HI", "R*5e"},
        CsaReadCase{PROMOTED_ON_7G, "0055RY", "R*5e"},
        CsaReadCase{PROMOTED_ON_7G, "0055TO", "P*5e"},
        CsaReadCase{PROMOTED_ON_7G, "0055KI", "G*5e"},  // the hand is not checked
        CsaReadCase{PROMOTED_ON_7G, "0055OU", ""},
        CsaReadCase{PROMOTED_ON_7G, "0755FU", ""},
        CsaReadCase{START_SFEN.data(), "7706FU", ""},
        CsaReadCase{START_SFEN.data(), "7776fu", ""},
        CsaReadCase{START_SFEN.data(), "7776XX", ""},
        CsaReadCase{START_SFEN.data(), "776FU", ""},
        CsaReadCase{START_SFEN.data(), "+7776FU ", ""},
        CsaReadCase{START_SFEN.data(), "*7776FU", ""},
        CsaReadCase{START_SFEN.data(), "77６FU", ""},  // 7 bytes with a full-width digit
        CsaReadCase{START_SFEN.data(), "77歩FU", ""},
        CsaReadCase{START_SFEN.data(), "7７FU", ""},  // 6 bytes, a full-width digit inside
        CsaReadCase{START_SFEN.data(), "", ""}));

TEST(CsaWrite, SixCharactersWithoutSign) {
  const Position start;
  EXPECT_EQ(to_csa(usi(start, "7g7f")), "7776FU");
  EXPECT_EQ(to_csa(usi(start, "8h2b+")), "8822UM");
  const Position white = position_of(WHITE_START);
  EXPECT_EQ(to_csa(usi(white, "3c3d")), "3334FU");
  const Position hands = position_of(PROMOTED_ON_7G);
  EXPECT_EQ(to_csa(usi(hands, "R*5e")), "0055HI");
  EXPECT_EQ(to_csa(usi(hands, "7g7f")), "7776TO");
}

TEST(CsaWrite, NothingForUnprintableValues) {
  for (const Move special : {MOVE_NONE, MOVE_NULL, MOVE_RESIGN, MOVE_WIN, MOVE_END}) {
    EXPECT_FALSE(to_csa(Move32(special, NO_PIECE)).has_value());
  }
  EXPECT_FALSE(to_csa(Move32(Move::new_drop(KING, SQ_5E), B_KING)).has_value());
  EXPECT_FALSE(to_csa(Move32(Move::new_normal(SQ_7G, SQ_NONE), B_PAWN)).has_value());
  EXPECT_FALSE(to_csa(Move32(Move::new_normal(SQ_NONE, SQ_7F), B_PAWN)).has_value());
  EXPECT_FALSE(to_csa(Move32(Move::new_normal(SQ_7G, SQ_7F), NO_PIECE)).has_value());
  EXPECT_FALSE(to_csa(Move32(Move::new_normal(SQ_7G, SQ_7F), Piece(15))).has_value());
  // A drop is written from its dropped kind, whatever the piece field says.
  EXPECT_EQ(to_csa(Move32(Move::new_drop(GOLD, SQ_5E), NO_PIECE)), "0055KI");
}

}  // namespace
}  // namespace tavlon
