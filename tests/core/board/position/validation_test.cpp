/*
 * These tests feed SFEN strings to the board validator and compare the issues it reports with
 * expected texts. Each case is parsed by Position::from_sfen, which accepts illegal set-ups, so a
 * bad position can reach validate_all and validate. The first returns a list whose order is part
 * of the expectation, the second at most one issue. A separate test builds issue records directly
 * and reads their fields back.
 */
#include "board/position/validation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/position/position.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

std::vector<std::string> messages(const std::vector<ValidationIssue>& issues) {
  std::vector<std::string> texts;
  for (const ValidationIssue& issue : issues) texts.push_back(to_string(issue));
  return texts;
}

struct ValidationCase {
  const char* name;
  const char* sfen;
  std::vector<std::string> all;  // messages of validate_all, in order
  const char* first;             // message of validate, or "" for none
};

class Validation : public testing::TestWithParam<ValidationCase> {};

// Comparing rendered texts checks kind, details and order in one step. A parse failure aborts the
// case at the ASSERT, because the position is dereferenced right after it.
TEST_P(Validation, ListsIssuesInCheckOrder) {
  const ValidationCase& c = GetParam();
  const auto position = Position::from_sfen(c.sfen);
  ASSERT_TRUE(position.has_value()) << c.sfen;
  EXPECT_EQ(messages(validate_all(*position)), c.all);
  const std::optional<ValidationIssue> first = validate(*position);
  EXPECT_EQ(first ? to_string(*first) : "", c.first);
}

// Squares count ranks within files from 1a, so file 9 rank h is 8 * 9 + 7 = Square(79). King
// issues precede placement issues, which come in ascending square order. Hand limits are 18 pawns,
// 4 each of lance, knight, silver and gold, and 2 each of bishop and rook; gold is reported before
// bishop although its HandPiece number is higher. Promoted pieces may stand on a last rank. Of the
// White knights on 1g and 1h only Square(7), which is 1h, is reported, as a knight there has no
// move. Case names become test name suffixes, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Positions, Validation,
    testing::Values(
        ValidationCase{"Start", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", {}, ""},
        // validate does not look for missing kings.
        ValidationCase{"EmptyBoard", "9/9/9/9/9/9/9/9/9 b - 1",
                       {"Black king is missing", "White king is missing"}, ""},
        ValidationCase{"DoublePawnOnFile5", "4k4/9/4P4/9/9/9/4P4/9/4K4 b - 1",
                       {"Black has double pawn on file File(4)"}, "Black has double pawn on file File(4)"},
        ValidationCase{"PromotedPawnDoesNotCount", "4k4/9/4+P4/9/9/9/4P4/9/4K4 b - 1", {}, ""},
        ValidationCase{"DoublePawnsFileByFileBlackFirst", "4k4/p8/p7P/9/9/9/8P/9/4K4 b - 1",
                       {"Black has double pawn on file File(0)", "White has double pawn on file File(8)"},
                       "Black has double pawn on file File(0)"},
        ValidationCase{"TwoKingsNoKingDeadPawn", "9/9/9/9/9/9/9/9/3KK3p b - 1",
                       {"Black has two or more kings", "White king is missing",
                        "invalid placement of PieceType(1) on Square(8)"},
                       "Black has two or more kings"},
        ValidationCase{"HandsBlackBeforeWhite", "4k4/9/9/9/9/9/9/9/4K4 b 19P3r 1",
                       {"invalid hand count for HandPiece(0): 19", "invalid hand count for HandPiece(5): 3"},
                       "invalid hand count for HandPiece(0): 19"},
        ValidationCase{"GoldBeforeBishop", "4k4/9/9/9/9/9/9/9/4K4 b 3B5G 1",
                       {"invalid hand count for HandPiece(6): 5", "invalid hand count for HandPiece(4): 3"},
                       "invalid hand count for HandPiece(6): 5"},
        ValidationCase{"LimitsThemselvesAreValid", "4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L18P 1", {}, ""},
        ValidationCase{"WhiteKnightOn1gValidOn1h", "4k4/9/9/9/9/9/8n/8n/4K4 b - 1",
                       {"invalid placement of PieceType(3) on Square(7)"},
                       "invalid placement of PieceType(3) on Square(7)"},
        ValidationCase{"DeadSquaresBothColours", "NL2k2+Pl/8N/9/9/9/9/9/n8/p3K2+n1 b - 1",
                       {"invalid placement of PieceType(3) on Square(1)",
                        "invalid placement of PieceType(2) on Square(63)",
                        "invalid placement of PieceType(3) on Square(72)",
                        "invalid placement of PieceType(3) on Square(79)",
                        "invalid placement of PieceType(1) on Square(80)"},
                       "invalid placement of PieceType(3) on Square(1)"}),
    [](const testing::TestParamInfo<ValidationCase>& param) { return std::string(param.param.name); });

TEST(ValidationIssue, RecordKeepsOnlyTheFieldsOfItsKind) {
  const ValidationIssue pawn = ValidationIssue::double_pawn(FILE_5, WHITE);
  // Files are stored from zero, so FILE_5 reads back as 4, the same number that the text shows as
  // File(4).
  EXPECT_EQ(pawn.first_detail(), 4);
  EXPECT_EQ(pawn.second_detail(), WHITE);
  EXPECT_EQ(pawn.color(), WHITE);
  // A double pawn carries no count, and the accessor answers zero for it instead of failing.
  EXPECT_EQ(pawn.count(), 0u);
  const ValidationIssue placement = ValidationIssue::invalid_placement(SQ_1A, LANCE);
  EXPECT_EQ(placement.square(), SQ_1A);
  EXPECT_EQ(placement.piece_type(), LANCE);
  EXPECT_EQ(kind_name(placement.kind()), "INVALID_PLACEMENT");
  EXPECT_EQ(kind_name(ValidationIssue::no_king(BLACK).kind()), "NO_KING");
  // Both records hold the same colour, so the kind has to take part in equality.
  EXPECT_NE(ValidationIssue::no_king(BLACK), ValidationIssue::two_kings(BLACK));
  EXPECT_EQ(format_text("{}", ValidationIssue::invalid_hand_count(HAND_ROOK, 3)),
            "invalid hand count for HandPiece(5): 3");
}

}  // namespace
}  // namespace tavlon
