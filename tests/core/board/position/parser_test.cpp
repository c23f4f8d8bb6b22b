/*
 * Checks the SFEN text parser together with the printer, the error texts and the lookup of
 * handicap presets. Tables of inputs feed parameterised tests: refused texts are matched by their
 * message, accepted ones are printed again and compared with the canonical form. Single tests then
 * read board squares, hands and ply straight from the parsed state. Errors built by hand cover
 * texts the parser cases don't reach. The tests share no mutable state, so their order is free.
 */
#include "board/position/parser.h"

#include <gtest/gtest.h>

#include <string>

#include "board/position/handicap_preset.h"
#include "board/position/sfen_writer.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

constexpr std::string_view EMPTY_BOARD = "9/9/9/9/9/9/9/9/9";

// One refused input and the exact text that to_string must give for its error, so a change of
// wording fails here too.
struct SfenErrorCase {
  std::string text;
  std::string message;
  // GoogleTest finds this overload by argument-dependent lookup when it describes a failing
  // parameter. The quotes keep an empty or blank input visible in the log.
  friend void PrintTo(const SfenErrorCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class SfenRefused : public testing::TestWithParam<SfenErrorCase> {};

TEST_P(SfenRefused, WithItsMessage) {
  const auto result = parse_sfen(GetParam().text);
  // When a text is wrongly accepted, the failure prints the SFEN it was read as. The assertion
  // must stop the test, because the next line reads the error, which exists only on refusal.
  ASSERT_FALSE(result.has_value()) << result->to_sfen(true);
  EXPECT_EQ(to_string(result.error()), GetParam().message);
}

// Fields are needed in the order board, turn, hand, and the first absent one is named. A rank must
// fill nine files: 1P8P already spans 1+1+8 = 10 before its last P. A plus is refused at the
// character after it, or at the plus itself when it ends the board. Ply digits are read from the
// left, so 99999x overflows 65535 at its fifth digit, before the x is seen. Repeated hand letters
// add up, 20P12P giving 32, and 4294967297 is held at 4294967295. The split literal stops the hex
// escape from swallowing the 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, SfenRefused,
    testing::Values(
        SfenErrorCase{"", "missing field: Placement"},
        SfenErrorCase{" \t\xe3\x80\x80", "missing field: Placement"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9", "missing field: Turn"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9 b", "missing field: Hand"},
        SfenErrorCase{"9/9/9/9/9/9/9/9 b - 1", "invalid square"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9/9 b - 1", "invalid square"},
        SfenErrorCase{"55/9/9/9/9/9/9/9/9 b - 1", "invalid square"},
        SfenErrorCase{"1P8P/9/9/9/9/9/9/9/9 b - 1", "invalid square"},
        SfenErrorCase{"8/9/9/9/9/9/9/9/9 b - 1", "invalid square"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/8 b - 1", "invalid square"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9/P b - 1", "invalid square"},
        SfenErrorCase{"+G8/9/9/9/9/9/9/9/9 b - 1", "invalid piece: 'G'"},
        SfenErrorCase{"+k8/9/9/9/9/9/9/9/9 b - 1", "invalid piece: 'k'"},
        SfenErrorCase{"+18/9/9/9/9/9/9/9/9 b - 1", "invalid piece: '1'"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/8+ b - 1", "invalid piece: '+'"},
        SfenErrorCase{"09/9/9/9/9/9/9/9/9 b - 1", "invalid piece: '0'"},
        SfenErrorCase{"\xe6\xad\xa9" "8/9/9/9/9/9/9/9/9 b - 1", "invalid piece: '\xe6\xad\xa9'"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9 B - 1", "invalid turn: 'B'"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9 black - 1", "invalid turn: 'b'"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9 \xe5\x85\x88 - 1", "invalid turn: '\xe5\x85\x88'"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9 b K 1", "invalid piece: 'K'"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9 b -- 1", "invalid piece: '-'"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9 b +P 1", "invalid piece: '+'"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9 b - -1", "invalid ply: invalid digit found in string"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9 b - +", "invalid ply: invalid digit found in string"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9 b - 1x", "invalid ply: invalid digit found in string"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9 b - 65536", "invalid ply: number too large to fit in target type"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9 b - 99999x", "invalid ply: number too large to fit in target type"},
        // Counts beyond a field's width are refused instead of spilling into the next field.
        SfenErrorCase{"9/9/9/9/9/9/9/9/9 b 32P 1", "invalid hand count for PieceType(1): 32"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9 b 20P12P 1", "invalid hand count for PieceType(1): 32"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9 b 4b 1", "invalid hand count for PieceType(5): 4"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9 b RRRR 1", "invalid hand count for PieceType(6): 4"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9 b 8g 1", "invalid hand count for PieceType(7): 8"},
        SfenErrorCase{"9/9/9/9/9/9/9/9/9 b 4294967297P 1", "invalid hand count for PieceType(1): 4294967295"}));

// The hand field as typed and as it must be printed; the two differ when order, repeats or zeros
// are normalised.
struct SfenHandCase {
  std::string hand;
  std::string printed;
};

class SfenHands : public testing::TestWithParam<SfenHandCase> {};

TEST_P(SfenHands, ParseAndPrintInCanonicalOrder) {
  // The board is turned into a std::string first because a string_view has no operator+ with a
  // literal.
  const auto state = parse_sfen(std::string(EMPTY_BOARD) + " b " + GetParam().hand + " 1");
  ASSERT_TRUE(state.has_value()) << to_string(state.error());
  // Passing false leaves the ply out, so the expected text ends with the hand field.
  EXPECT_EQ(state->to_sfen(false), std::string(EMPTY_BOARD) + " b " + GetParam().printed);
}

// Black's pieces print first, then White's, both in the order R, B, G, S, N, L, P, and a count of
// one is left out: p2PR becomes R2Pp. Zero counts vanish, leading zeros are ignored, and a number
// with no letter after it, such as 12, adds nothing. The row with 31P and 3R sits on the upper
// limits; one more of any of its kinds would be refused. Those limits are wider than a real set of
// pieces, which the last row holds.
INSTANTIATE_TEST_SUITE_P(Cases, SfenHands,
                         testing::Values(SfenHandCase{"-", "-"}, SfenHandCase{"2P3p", "2P3p"},
                                         SfenHandCase{"0P", "-"}, SfenHandCase{"12", "-"},
                                         SfenHandCase{"PP", "2P"}, SfenHandCase{"p2PR", "R2Pp"},
                                         SfenHandCase{"31P3B3R7G7S7N7L", "3R3B7G7S7N7L31P"},
                                         SfenHandCase{"gsnlbrp", "rbgsnlp"}, SfenHandCase{"010P", "10P"},
                                         SfenHandCase{"18P4L4N4S4G2B2R", "2R2B4G4S4N4L18P"}));

// Fields may be parted by runs of mixed white space: the input uses an ideographic space, a tab
// and a no-break space, also at the start. Text after the ply is not read here, so the moves part
// neither fails nor shows in the printed form.
TEST(SfenParse, FieldsAndWhiteSpace) {
  const auto state = parse_sfen("\xe3\x80\x80 lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL\tw\xc2\xa0 R2Pp  007 moves 7g7f");
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->side_to_move, WHITE);
  // Leading zeros don't make the number octal or invalid: 007 is 7 and prints back as 7.
  EXPECT_EQ(state->ply, 7);
  EXPECT_EQ(state->board[SQ_5I], B_KING);
  EXPECT_EQ(state->board[SQ_5A], W_KING);
  EXPECT_EQ(state->board[SQ_8B], W_ROOK);
  EXPECT_EQ(state->board[SQ_2H], B_ROOK);
  EXPECT_EQ(state->hands[BLACK].count(HAND_ROOK), 1u);
  EXPECT_EQ(state->hands[BLACK].count(HAND_PAWN), 2u);
  EXPECT_EQ(state->hands[WHITE].count(HAND_PAWN), 1u);
  EXPECT_EQ(state->to_sfen(true), "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w R2Pp 7");
}

// Neighbouring digits are summed rather than read as one number: 45 is 4+5 and 18 is 1+8, nine
// files both times. Printing merges them into a single 9, so the output need not equal the input.
TEST(SfenParse, DigitsMayFollowEachOther) {
  const auto state = parse_sfen("45/18/9/9/9/9/9/9/9 b - 1");
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->to_sfen(true), "9/9/9/9/9/9/9/9/9 b - 1");
}

// An absent ply becomes 0, the same value as a written 0, so the two can't be told apart
// afterwards. 65535 is the largest ply accepted, and a plus needs at least one digit after it.
TEST(SfenParse, PlyIsOptionalAndMayCarryAPlusSign) {
  EXPECT_EQ(parse_sfen(std::string(EMPTY_BOARD) + " b -")->ply, 0);
  EXPECT_EQ(parse_sfen(std::string(EMPTY_BOARD) + " b - +5")->ply, 5);
  EXPECT_EQ(parse_sfen(std::string(EMPTY_BOARD) + " b - 65535")->ply, 65535);
  EXPECT_EQ(parse_sfen(std::string(EMPTY_BOARD) + " b - 0")->ply, 0);
}

// A rank is read from file 9 down to file 1. The plus applies to the one letter that follows and
// takes up no file, so eight promoted pieces and a 1 make nine.
TEST(SfenParse, PromotedPiecesAndColours) {
  const auto state = parse_sfen("+P+l+N+s+B+r+b+R1/9/9/9/9/9/9/9/9 b - 1");
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->board[SQ_9A], B_PRO_PAWN);
  EXPECT_EQ(state->board[SQ_8A], W_PRO_LANCE);
  EXPECT_EQ(state->board[SQ_7A], B_PRO_KNIGHT);
  EXPECT_EQ(state->board[SQ_6A], W_PRO_SILVER);
  EXPECT_EQ(state->board[SQ_5A], B_HORSE);
  EXPECT_EQ(state->board[SQ_4A], W_DRAGON);
  EXPECT_EQ(state->board[SQ_3A], W_HORSE);
  EXPECT_EQ(state->board[SQ_2A], B_DRAGON);
  EXPECT_EQ(state->board[SQ_1A], NO_PIECE);
  EXPECT_EQ(state->to_sfen(true), "+P+l+N+s+B+r+b+R1/9/9/9/9/9/9/9/9 b - 1");
}

// The values are set directly because the parser can't produce them. An unknown value still counts
// as an occupied square: it ends the run of empties, which is why the first rank is two question
// marks and a 7. A default state prints Black to move and a dash for the hands.
TEST(SfenPrint, UnknownPieceBytesPrintAQuestionMark) {
  PositionState state;
  state.board[SQ_9A] = Piece(16);
  state.board[SQ_8A] = Piece(15);
  state.board[SQ_1I] = Piece(31);
  EXPECT_EQ(state.to_sfen(false), "??7/9/9/9/9/9/9/9/8? b -");
  // With both hands empty this helper returns nothing at all; the dash seen above is added by
  // to_sfen.
  EXPECT_EQ(hands_to_sfen(Hand{}, Hand{}), "");
}

// The debug form names the error kind and its payload, while to_string gives a sentence. In a
// character payload the single quote is escaped and the double quote is not; in a string payload
// it is the other way round. Control characters become a short escape or a hex code, and a
// printable character outside ASCII stays as UTF-8.
TEST(SfenErrorText, DebugForms) {
  EXPECT_EQ(debug_string(SfenError::missing_field(SfenField::Ply)), "MissingField(Ply)");
  EXPECT_EQ(debug_string(SfenError::invalid_piece('x')), "InvalidPiece('x')");
  EXPECT_EQ(debug_string(SfenError::invalid_piece('\'')), "InvalidPiece('\\'')");
  EXPECT_EQ(debug_string(SfenError::invalid_piece('"')), "InvalidPiece('\"')");
  EXPECT_EQ(debug_string(SfenError::invalid_piece('\\')), "InvalidPiece('\\\\')");
  EXPECT_EQ(debug_string(SfenError::invalid_piece('\t')), "InvalidPiece('\\t')");
  EXPECT_EQ(debug_string(SfenError::invalid_piece(0x1b)), "InvalidPiece('\\u{1b}')");
  EXPECT_EQ(debug_string(SfenError::invalid_piece(U'\u6b69')), "InvalidPiece('\xe6\xad\xa9')");
  EXPECT_EQ(debug_string(SfenError::invalid_square()), "InvalidSquare");
  EXPECT_EQ(debug_string(SfenError::invalid_hand_count(PAWN, 19)), "InvalidHandCount { piece: PieceType(1), count: 19 }");
  EXPECT_EQ(debug_string(SfenError::invalid_turn('x')), "InvalidTurn('x')");
  EXPECT_EQ(debug_string(SfenError::invalid_ply(IntErrorKind::Empty)), "InvalidPly(ParseIntError { kind: Empty })");
  EXPECT_EQ(debug_string(SfenError::invalid_ply(IntErrorKind::InvalidDigit)),
            "InvalidPly(ParseIntError { kind: InvalidDigit })");
  EXPECT_EQ(debug_string(SfenError::invalid_ply(IntErrorKind::PosOverflow)),
            "InvalidPly(ParseIntError { kind: PosOverflow })");
  EXPECT_EQ(debug_string(SfenError::trailing_token("a\"b'")), "TrailingToken(\"a\\\"b'\")");
  EXPECT_EQ(debug_string(SfenError::invalid_move("7g7f")), "InvalidMove(\"7g7f\")");
  EXPECT_EQ(to_string(SfenError::trailing_token("x")), "trailing token: 'x'");
  EXPECT_EQ(to_string(SfenError::invalid_move("7g7x")), "invalid move in sequence: '7g7x'");
  EXPECT_EQ(to_string(SfenError::invalid_ply(IntErrorKind::Empty)), "invalid ply: cannot parse integer from empty string");
  // Plain braces pick the to_string form and the :? specifier picks the debug form.
  EXPECT_EQ(format_text("{} / {:?}", SfenError::invalid_square(), SfenError::invalid_square()),
            "invalid square / InvalidSquare");
}

struct PresetCase {
  // A view is enough here because the cases point to string constants that live as long as the
  // program.
  std::string_view sfen;
  HandicapPreset preset;
  friend void PrintTo(const PresetCase& c, std::ostream* os) { *os << '"' << c.sfen << '"'; }
};

class HandicapPresets : public testing::TestWithParam<PresetCase> {};

// Board, hands and side to move make a preset; the move number does not.
TEST_P(HandicapPresets, RecognisedWhateverTheMoveNumber) {
  const auto position = parse_sfen(GetParam().sfen);
  ASSERT_TRUE(position.has_value());
  EXPECT_EQ(handicap_preset_of(*position), GetParam().preset);
}

// The first rows pair equal setups with different move numbers, such as 1 and 300 for the missing
// bishop. The last rows change one other part and must give None: the full setup needs Black to
// move, the bishop handicap needs White to move, and a single piece in hand is enough to break a
// match.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandicapPresets,
    testing::Values(
        PresetCase{START_SFEN, HandicapPreset::Even},
        PresetCase{"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 2", HandicapPreset::Even},
        PresetCase{"9/9/9/9/9/9/9/9/9 b - 1", HandicapPreset::EmptyBoard},
        PresetCase{"9/9/9/9/9/9/9/9/9 b - 57", HandicapPreset::EmptyBoard},
        PresetCase{"4k4/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", HandicapPreset::TenPieces},
        PresetCase{"lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", HandicapPreset::Bishop},
        PresetCase{"lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 300", HandicapPreset::Bishop},
        // The side to move and the hands are part of the preset.
        PresetCase{"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", HandicapPreset::None},
        PresetCase{"lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 2", HandicapPreset::None},
        PresetCase{"lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w b 1", HandicapPreset::None},
        PresetCase{"9/9/9/9/9/9/9/9/9 w - 1", HandicapPreset::None},
        PresetCase{"9/9/9/9/9/9/9/9/9 b P 1", HandicapPreset::None}));

}  // namespace
}  // namespace tavlon
