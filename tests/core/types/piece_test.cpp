/*
 * Pins the numeric encoding of pieces, their texts and their helpers against literal tables and
 * formulas. The cases rest on one layout: a promoted type is the plain type plus 8, and a white
 * piece is its type plus 16. Loops walk each type value below PIECE_TYPE_NB, so a renumbering of
 * the enums shows up here. The cases share no state and can run in any order.
 */
#include "types/piece.h"

#include <gtest/gtest.h>

#include "types/color.h"
#include "types/text_form.h"
#include "types/undo_error.h"

namespace tavlon {
namespace {

TEST(PieceTypeText, UsiLettersRoundTripAndOthersPrintQuestionMark) {
  // Indexed by the numeric type, so the order is part of the test: 1 is P, 8 is K and 13 is +B.
  // Both ends hold ? because 0 and 15 have no letter that parses.
  const char* letters[] = {"?", "P", "L", "N", "S", "B", "R", "G", "K", "+P", "+L", "+N", "+S", "+B", "+R", "?"};
  for (int pt = 0; pt < PIECE_TYPE_NB; ++pt) {
    EXPECT_EQ(to_string(PieceType(pt)), letters[pt]);
    const auto parsed = piece_type_from_usi(letters[pt]);
    if (pt >= PAWN && pt <= DRAGON) {
      EXPECT_EQ(parsed, PieceType(pt));
    } else {
      EXPECT_EQ(parsed.error(), "invalid piece type: ?");
    }
  }
  EXPECT_EQ(to_string(PieceType(200)), "?");
}

TEST(PieceTypeText, RefusesAnythingElseNamingTheWholeText) {
  for (const char* text : {"+G", "+K", "p", "+p", "PP", "", "P ", "+"}) {
    EXPECT_EQ(piece_type_from_usi(text).error(), std::string("invalid piece type: ") + text);
  }
}

TEST(PieceText, DisplayForms) {
  EXPECT_EQ(to_string(NO_PIECE), " ");
  EXPECT_EQ(to_string(Piece(15)), "?");
  // 16 is the white offset over type 0; it prints ? while NO_PIECE prints a space.
  EXPECT_EQ(to_string(Piece(16)), "?");
  EXPECT_EQ(to_string(Piece(29)), "+b");
  EXPECT_EQ(to_string(W_PAWN), "p");
  EXPECT_EQ(to_string(B_DRAGON), "+R");
  EXPECT_EQ(to_string(W_KING), "k");
}

TEST(ValueTypes, DebugForms) {
  EXPECT_EQ(format_text("{:?}", PAWN), "PieceType(1)");
  EXPECT_EQ(format_text("{} {:?}", HORSE, HORSE), "+B PieceType(13)");
  EXPECT_EQ(format_text("{:?}", HAND_PAWN), "HandPiece(0)");
  EXPECT_EQ(format_text("{:?} {}", BLACK, WHITE), "Black White");
  EXPECT_EQ(format_text("{} {:?}", UndoError::NoStateInfo, UndoError::StackUnderflow), "NoStateInfo StackUnderflow");
}

TEST(PieceHelpers, PromotionAndComposition) {
  for (int pt = 0; pt < PIECE_TYPE_NB; ++pt) {
    const auto type = PieceType(pt);
    const bool promotable = pt >= PAWN && pt <= ROOK;
    EXPECT_EQ(is_promotable(type), promotable);
    // PAWN 1 becomes 9 and ROOK 6 becomes 14; gold and king, 7 and 8, come back unchanged.
    EXPECT_EQ(promote(type), promotable ? PieceType(pt + 8) : type);
    if (promotable) {
      EXPECT_EQ(demote(promote(type)), type);
    }
    for (Color c : {BLACK, WHITE}) {
      const Piece pc = make_piece(c, type);
      EXPECT_EQ(type_of(pc), type);
      EXPECT_EQ(color_of(pc), c);
      EXPECT_EQ(promote(pc), make_piece(c, promote(type)));
    }
  }
  EXPECT_EQ(demote(GOLD_LIKE), GOLD_LIKE);
  EXPECT_EQ(make_piece(WHITE, DRAGON), W_DRAGON);
  EXPECT_EQ(W_DRAGON, 30);
  EXPECT_EQ(~BLACK, WHITE);
  EXPECT_EQ(~WHITE, BLACK);
  for (int hp = 0; hp < HAND_PIECE_NB; ++hp) EXPECT_EQ(to_hand_piece(to_piece_type(HandPiece(hp))), hp);
  EXPECT_EQ(to_piece_type(HAND_GOLD), GOLD);
}

}  // namespace
}  // namespace tavlon
