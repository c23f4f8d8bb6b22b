/*
 * Pins down which USI position commands the parser accepts and how it words each refusal. Accepted
 * cases compare the returned parts and position with expected values, then undo every move to show
 * that the position carries its full history. Refused cases compare the whole message and the text
 * stored in the error, so a change of wording in the parser has to be matched here.
 */
#include "records/formats/usi/usi_position.h"

#include <gtest/gtest.h>

#include <string>

#include "board/position/handicap_preset.h"
#include "support/positions.h"

namespace tavlon {
namespace {

using test_positions::START;

struct AcceptedCase {
  std::string text;
  // Keeps the fields as written, with only the spacing between them reduced: a ply of 007 stays
  // 007 here, while final_sfen is printed from the position and shows 8 after one move.
  std::string initial_sfen;
  std::vector<std::string> moves;
  std::string final_sfen;
  friend void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.text; }
};

class UsiPositionAccepted : public testing::TestWithParam<AcceptedCase> {};

TEST_P(UsiPositionAccepted, PlaysTheMovesAndKeepsThemUndoable) {
  const AcceptedCase& c = GetParam();
  auto result = UsiPositionParts::parse(c.text);
  ASSERT_TRUE(result.has_value()) << to_string(result.error());
  const UsiPositionParts& parts = result->parts;
  EXPECT_EQ(parts.initial_sfen, c.initial_sfen);
  std::vector<std::string> moves;
  for (const Move move : parts.moves) moves.push_back(move.to_usi());
  EXPECT_EQ(moves, c.moves);
  EXPECT_EQ(parts.final_sfen, c.final_sfen);
  EXPECT_EQ(result->position.to_sfen(), c.final_sfen);

  Position& position = result->position;
  ASSERT_EQ(position.state_index(), parts.moves.size());
  // Runs from the last move to the first, as undo does. Counting i down to 1 and indexing with i -
  // 1 keeps the unsigned counter from wrapping, also when there are no moves.
  for (std::size_t i = parts.moves.size(); i > 0; --i) {
    EXPECT_EQ(position.last_move().move(), parts.moves[i - 1]);
    ASSERT_TRUE(position.undo_move().has_value());
  }
  const auto start = Position::from_sfen(c.initial_sfen);
  ASSERT_TRUE(start.has_value());
  // Both sides are printed by to_sfen, so the spelling of the ply in initial_sfen cannot cause a
  // difference. The key is compared as well, since undo must restore more than the printed board.
  EXPECT_EQ(position.to_sfen(), start->to_sfen());
  EXPECT_EQ(position.key(), start->key());
}

const std::string AFTER_TWO = "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3";
const std::string AFTER_7G7F_SFEN = "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2";

// The word position is optional, and so is sfen before a bare SFEN. Unicode spaces separate tokens
// as blanks do. In the drop case the bishops are traded on 2b, Black drops the one gained, and the
// lowercase b left in the final SFEN is White's; five moves take the ply from 1 to 6. In the last
// case the kings step out and back, so the board repeats and only the ply changes, from 1 to 5.
INSTANTIATE_TEST_SUITE_P(
    Commands, UsiPositionAccepted,
    testing::Values(
        AcceptedCase{"position startpos", START, {}, START},
        AcceptedCase{"startpos", START, {}, START},
        AcceptedCase{"position startpos moves", START, {}, START},
        AcceptedCase{"position startpos moves 7g7f 3c3d", START, {"7g7f", "3c3d"}, AFTER_TWO},
        AcceptedCase{" \t\u3000position startpos   moves\t7g7f\u3000\u2003 3c3d \n", START, {"7g7f", "3c3d"}, AFTER_TWO},
        AcceptedCase{"startpos\u00a0moves\u20287g7f", START, {"7g7f"}, AFTER_7G7F_SFEN},
        AcceptedCase{START + " moves 7g7f", START, {"7g7f"}, AFTER_7G7F_SFEN},
        AcceptedCase{"position sfen " + START + " moves 7g7f", START, {"7g7f"}, AFTER_7G7F_SFEN},
        AcceptedCase{"sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL  b   -   007 moves 7g7f",
                     "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 007", {"7g7f"},
                     "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 8"},
        // The promotion flag is kept as read; the drop is played from the hand.
        AcceptedCase{"startpos moves 7g7f 3c3d 8h2b+ 3a2b B*4e", START, {"7g7f", "3c3d", "8h2b+", "3a2b", "B*4e"},
                     "lnsgkg1nl/1r5s1/pppppp1pp/6p2/5B3/2P6/PP1PPPPPP/7R1/LNSGKGSNL w b 6"},
        AcceptedCase{"4k4/9/9/9/9/9/9/9/4K4 w - 1 moves 5a5b 5i5h 5b5a 5h5i", "4k4/9/9/9/9/9/9/9/4K4 w - 1",
                     {"5a5b", "5i5h", "5b5a", "5h5i"}, "4k4/9/9/9/9/9/9/9/4K4 w - 5"}));

struct RefusedCase {
  std::string text;
  std::string message;
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.text; }
};

class UsiPositionRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(UsiPositionRefused, QuotesTheWholeText) {
  const auto result = UsiPositionParts::parse(GetParam().text);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(to_string(result.error()), GetParam().message);
  EXPECT_EQ(result.error().text(), GetParam().text);
}

// Builds the expected message by putting the text in place of the first {}, which the pattern must
// contain: without it find gives npos and replace throws. The text is moved only after it has been
// copied into the message.
RefusedCase refused(std::string text, std::string_view format_with_text) {
  std::string message(format_with_text);
  message.replace(message.find("{}"), 2, text);
  return {std::move(text), std::move(message)};
}

// Cutting the final ply off START makes the parser take "moves" as the ply, hence the invalid
// digit. Move errors come in three wordings: draw is no move at all; resign, none and 0000, or a
// move that does not fit the board, such as 7g7f played twice or a promoting gold, have an invalid
// value; the rest are illegal. In the 8h2b case the pawn on 3c still blocks the bishop's diagonal.
// The last case shows that outer whitespace is quoted too.
INSTANTIATE_TEST_SUITE_P(
    Commands, UsiPositionRefused,
    testing::Values(
        RefusedCase{"", "USI position string must not be empty"},
        RefusedCase{" \t\u3000\u2028", "USI position string must not be empty"},
        refused("position sfen a b c", "invalid USI position (expected 'sfen <board> <turn> <hand> <ply>'): {}"),
        refused("sfen", "invalid USI position (expected 'sfen <board> <turn> <hand> <ply>'): {}"),
        refused("sfen " + START.substr(0, START.size() - 2) + " moves 7g7f",
                "invalid USI position SFEN: {} (invalid ply: invalid digit found in string)"),
        refused("sfen 9/9/9 b - 1", "invalid USI position SFEN: {} (invalid square)"),
        refused("Position startpos", "invalid USI position token sequence: {}"),
        refused("position\tstartpos", "invalid USI position token sequence: {}"),
        refused("STARTPOS", "invalid USI position token sequence: {}"),
        refused("position", "invalid USI position token sequence: {}"),
        refused("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSN歩 b - 1",
                "invalid SFEN token: {} (invalid piece: '歩')"),
        refused(START + " 7g7f", "unexpected token sequence in USI position: {}"),
        refused("startpos 7g7f", "unexpected token sequence in USI position: {}"),
        refused("startpos moves 7g7f resign", "invalid move value 'resign' in USI position: {}"),
        refused("startpos moves none", "invalid move value 'none' in USI position: {}"),
        refused("startpos moves 0000", "invalid move value '0000' in USI position: {}"),
        refused("startpos moves 7g7f draw", "invalid move 'draw' in USI position: {}"),
        refused("startpos moves 7g7f 7g7f", "invalid move value '7g7f' in USI position: {}"),
        refused("startpos moves 6i7h+", "invalid move value '6i7h+' in USI position: {}"),
        refused("startpos moves 2g2f+", "illegal move '2g2f+' in USI position: {}"),
        refused("startpos moves 7g7f 8c8d 8h2b", "illegal move '8h2b' in USI position: {}"),
        refused("startpos moves P*5e", "illegal move 'P*5e' in USI position: {}"),
        refused("  position startpos moves 2g2f+\u3000", "illegal move '2g2f+' in USI position: {}")));

}  // namespace
}  // namespace tavlon
