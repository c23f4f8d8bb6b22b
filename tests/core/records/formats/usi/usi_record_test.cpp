/*
 * Pins down how USI position commands turn into records and back. The terminal tokens are checked
 * alone first, then the writer on records built by hand, then the reader on a table of texts with
 * their exact failure messages, and last the limit of the 16-bit ply. Writer and reader are mostly
 * checked against each other: what one writes, the other must read to the expected terminal or the
 * same text. Node ids in the checks count from the root as 1, so the first move is node 2.
 */
#include "records/formats/usi/usi_record.h"

#include <gtest/gtest.h>

#include <string>

#include "records/formats/usi/usi_special_token.h"
#include "support/positions.h"

namespace tavlon {
namespace {

using test_positions::START;
using test_positions::usi;

// One token with the result it must give for each side to move, since the token itself does not
// say who ended the game.
struct TokenCase {
  std::string token;
  SpecialKind kind;
  GameResult black_to_move;
  GameResult white_to_move;
};

class SpecialTokens : public testing::TestWithParam<TokenCase> {};

TEST_P(SpecialTokens, ReadWithResultFromTheSideToMove) {
  const TokenCase& c = GetParam();
  // Each token is tried as listed and in upper case: matching ignores case, while raw must keep
  // the spelling that was given.
  for (const std::string& token : {c.token, [&] {
                                     std::string upper = c.token;
                                     for (char& ch : upper) ch = static_cast<char>(std::toupper(ch));
                                     return upper;
                                   }()}) {
    const auto black = parse_usi_special_token(token, BLACK);
    ASSERT_TRUE(black.has_value()) << token;
    EXPECT_EQ(black->kind, SpecialMoveKind(c.kind));
    EXPECT_EQ(black->result, c.black_to_move);
    EXPECT_EQ(black->raw, token);
    EXPECT_EQ(parse_usi_special_token(token, WHITE)->result, c.white_to_move);
  }
}

using R = GameResult;
using K = SpecialKind;
// The side to move is the one that resigns, is mated or runs out of time, so "resign" with Black
// to move is WhiteWin; "win" goes the other way and credits the side to move. Draws and
// interruptions give the same result for both sides. Several spellings share one kind, which is
// why the writer cannot always return the spelling from the kind alone.
INSTANTIATE_TEST_SUITE_P(
    Table, SpecialTokens,
    testing::Values(TokenCase{"win", K::WinByDeclaration, R::BlackWinByDeclaration, R::WhiteWinByDeclaration},
                    TokenCase{"resign", K::Resign, R::WhiteWin, R::BlackWin},
                    TokenCase{"mate", K::Mate, R::WhiteWin, R::BlackWin},
                    TokenCase{"time_up", K::Timeout, R::WhiteWinByTimeout, R::BlackWinByTimeout},
                    TokenCase{"timeout", K::Timeout, R::WhiteWinByTimeout, R::BlackWinByTimeout},
                    TokenCase{"draw", K::RepetitionDraw, R::DrawByRepetition, R::DrawByRepetition},
                    TokenCase{"sennichite", K::RepetitionDraw, R::DrawByRepetition, R::DrawByRepetition},
                    TokenCase{"repetition", K::RepetitionDraw, R::DrawByRepetition, R::DrawByRepetition},
                    TokenCase{"jishogi", K::Impasse, R::DrawByImpasse, R::DrawByImpasse},
                    TokenCase{"impasse", K::Impasse, R::DrawByImpasse, R::DrawByImpasse},
                    TokenCase{"max_moves", K::MaxMoves, R::DrawByMaxPlies, R::DrawByMaxPlies},
                    TokenCase{"maxmoves", K::MaxMoves, R::DrawByMaxPlies, R::DrawByMaxPlies},
                    TokenCase{"nomate", K::NoMate, R::DrawByMaxPlies, R::DrawByMaxPlies},
                    TokenCase{"no_mate", K::NoMate, R::DrawByMaxPlies, R::DrawByMaxPlies},
                    TokenCase{"interrupt", K::Interrupt, R::Paused, R::Paused},
                    TokenCase{"chudan", K::Interrupt, R::Paused, R::Paused}));

TEST(SpecialTokensOther, AreNotTerminals) {
  // The whole token must match: a trailing space, one extra letter or full-width letters are
  // enough to make it no terminal.
  for (const char* token : {"", "7g7f", "resign ", "resigns", "none", "null", "0000", "ｗｉｎ"}) {
    EXPECT_FALSE(parse_usi_special_token(token, BLACK).has_value()) << token;
  }
}

// A row of the writer's table. The kind read back is kept apart from the kind written because two
// kinds can share a token.
struct WrittenTerminal {
  SpecialMoveKind kind;
  std::string token;
  // The kind the written token reads back as; absent when nothing is written.
  std::optional<SpecialKind> read_back;
};

// The writer's token per kind, and what each token reads back as.
TEST(UsiRecordWriter, WritesEachKindsTokenAndReadsItBack) {
  const std::vector<WrittenTerminal> table{
      {K::Interrupt, "interrupt", K::Interrupt},       {K::Resign, "resign", K::Resign},
      {K::MaxMoves, "max_moves", K::MaxMoves},         {K::Impasse, "jishogi", K::Impasse},
      {K::Draw, "draw", K::RepetitionDraw},            {K::RepetitionDraw, "sennichite", K::RepetitionDraw},
      {K::Mate, "mate", K::Mate},                      {K::NoMate, "nomate", K::NoMate},
      {K::Timeout, "time_up", K::Timeout},             {K::WinByIllegalMove, "", std::nullopt},
      {K::LoseByIllegalMove, "", std::nullopt},        {K::WinByDeclaration, "win", K::WinByDeclaration},
      {K::WinByDefault, "", std::nullopt},             {K::LoseByDefault, "", std::nullopt},
      {K::Try, "win", K::WinByDeclaration},
      // A name that is no token would read back as a move: left out.
      {SpecialMoveKind::unknown("Foo_Bar"), "", std::nullopt},       {SpecialMoveKind::unknown("Chudan"), "chudan", K::Interrupt},
  };
  for (const WrittenTerminal& row : table) {
    SCOPED_TRACE(row.token);
    // With no raw text and an Invalid result, the kind is all the writer has to choose the token
    // from.
    const SpecialMove special{std::nullopt, row.kind, GameResult::Invalid};
    const Record record = Record::from_main_line(std::nullopt, {{usi("7g7f"), {}}, {usi("3c3d"), {}}},
                                                  AnnotatedSpecial{special, {}});
    const std::string expected = "position startpos moves 7g7f 3c3d" + (row.token.empty() ? "" : " " + row.token);
    EXPECT_EQ(record_to_usi_position(record, true), expected);
    // With the flag off, the terminal is dropped without an error and the moves are still written.
    EXPECT_EQ(record_to_usi_position(record, false), "position startpos moves 7g7f 3c3d");
    // Without a token the last node read would be the move 3c3d, which has no special to look at.
    if (!row.read_back) continue;
    const auto back = record_from_usi_position(expected, true);
    ASSERT_TRUE(back.has_value()) << to_string(back.error());
    // Some kinds come back changed: Draw is written as "draw" and reads as RepetitionDraw, and Try
    // is written as "win" and reads as WinByDeclaration.
    EXPECT_EQ(back->node(back->main_line_last()).special()->kind, SpecialMoveKind(*row.read_back));
  }
}

TEST(UsiRecordWriter, KeepsARawTokenThatReadsBack) {
  // After one move White is to move, so the resignation is a win for Black. The root is node 1 and
  // 7g7f node 2, which puts the terminal at node 3.
  const Record record = *record_from_usi_position("startpos moves 7g7f RESIGN", true);
  EXPECT_EQ(record.result(), GameResult::BlackWin);
  EXPECT_EQ(record.node(3).special()->raw, "RESIGN");
  EXPECT_EQ(record_to_usi_position(record, true), "position startpos moves 7g7f RESIGN");

  // A raw text that is no USI token gives way to the kind's token.
  Record csa_like = *Record::create(std::nullopt);
  // There are no moves here, yet the word "moves" must still come before the token, because the
  // reader takes a terminal only after it.
  ASSERT_TRUE(csa_like.set_main_terminal(SpecialMove{"%TORYO", K::Resign, GameResult::WhiteWin}, {}).has_value());
  EXPECT_EQ(record_to_usi_position(csa_like, true), "position startpos moves resign");
}

TEST(UsiRecordWriter, WritesTheStoredSfenAndRefusesBadLines) {
  // The double space and the tab in the stored text come out as single spaces, and with nothing to
  // follow the word "moves" is left out.
  const Record no_moves = *Record::create("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL  w\t- 5");
  EXPECT_EQ(record_to_usi_position(no_moves, true),
            "position sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 5");
  // WinByDefault has no token, so although the record has a terminal, nothing remains to be
  // written after the start.
  const Record default_win = Record::from_main_line(std::nullopt, {},
                                                     AnnotatedSpecial{{std::nullopt, K::WinByDefault, R::BlackWin}, {}});
  EXPECT_EQ(record_to_usi_position(default_win, true), "position startpos");

  // Building from a main line does not test legality, so the writer must find the bad move itself.
  // After 7g7f it is White's turn, and 7f7e would move a Black pawn.
  const Record illegal = Record::from_main_line(std::nullopt, {{usi("7g7f"), {}}, {usi("7f7e"), {}}}, std::nullopt);
  EXPECT_EQ(to_string(record_to_usi_position(illegal, false).error()),
            "record construction failed: illegal move at current editor position");
  // The start already stands at ply 65535. Adding the child succeeds, and only the writer's replay
  // meets the ply that does not fit.
  Record past_largest_ply = *Record::create("4k4/9/9/9/9/9/9/9/4K4 b - 65535");
  ASSERT_TRUE(past_largest_ply.add_child(ROOT_RECORD_NODE, usi("5i5h"), {}).has_value());
  EXPECT_EQ(to_string(record_to_usi_position(past_largest_ply, false).error()),
            "record construction failed: game ply would exceed 65535 at current editor position");
  // A special value stored as an ordinary move is refused as a record error and not written as a
  // terminal token.
  const Record special_value = Record::from_main_line(std::nullopt, {{MOVE_RESIGN, {}}}, std::nullopt);
  EXPECT_EQ(record_to_usi_position(special_value, false).error().kind(), UsiRecordError::Kind::Record);

  // Variations are not written: only the first children.
  Record branched = Record::from_main_line(std::nullopt, {{usi("7g7f"), {}}}, std::nullopt);
  // 2g2f becomes the second child of the root, after 7g7f, so the main line does not change.
  ASSERT_TRUE(branched.add_child(ROOT_RECORD_NODE, usi("2g2f"), {}).has_value());
  EXPECT_EQ(record_to_usi_position(branched, true), "position startpos moves 7g7f");
}

// The empty message doubles as the mark of success, so a failing case must always give its text.
// PrintTo makes the test output show the command.
struct UsiReadCase {
  std::string text;
  bool allow_special;
  // The message of the failure, or empty for a text that reads.
  std::string message;
  friend void PrintTo(const UsiReadCase& c, std::ostream* os) { *os << c.text; }
};

class UsiRecordReads : public testing::TestWithParam<UsiReadCase> {};

TEST_P(UsiRecordReads, GiveTheRecordOrTheMessage) {
  const UsiReadCase& c = GetParam();
  const auto record = record_from_usi_position(c.text, c.allow_special);
  if (c.message.empty()) {
    // The streamed text is evaluated only when the expectation fails, so error() is not asked of a
    // record that was read.
    EXPECT_TRUE(record.has_value()) << to_string(record.error());
  } else {
    ASSERT_FALSE(record.has_value());
    EXPECT_EQ(to_string(record.error()), c.message);
  }
}

// Indices in the messages count from 0 after "moves", so "none" following 7g7f is at index 1. A
// token that is no move fails by its text, as 7j7i does because there is no rank j. 7g7g has the
// form of a move and fails only when it is played, with the record's message. After a terminal any
// further token is an error, even another terminal.
INSTANTIATE_TEST_SUITE_P(
    Table, UsiRecordReads,
    testing::Values(
        UsiReadCase{"position startpos", false, ""}, UsiReadCase{"startpos", false, ""},
        UsiReadCase{" \u3000position startpos moves 7g7f\t3c3d ", false, ""}, UsiReadCase{START + " moves 7g7f", false, ""},
        UsiReadCase{"position sfen " + START + " moves", false, ""},
        UsiReadCase{"", false, "USI position command must not be empty"},
        UsiReadCase{" \u3000\n", false, "USI position command must not be empty"},
        UsiReadCase{"position", false, "invalid USI position token sequence: position"},
        UsiReadCase{"position sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b -", false,
                 "invalid USI position token sequence: sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b -"},
        UsiReadCase{"position startpos 7g7f", false, "invalid USI position token sequence: startpos 7g7f"},
        UsiReadCase{"position sfen x b - 1", false, "invalid USI position SFEN: invalid piece: 'x'"},
        UsiReadCase{"startpos moves 7g7f RESIGN", false,
                 "special token is not allowed in strict USI position mode at index 1: RESIGN"},
        UsiReadCase{"startpos moves 7g7f RESIGN", true, ""},
        UsiReadCase{"startpos moves resign 7g7f", true, "move appears after terminal special token at index 1: 7g7f"},
        UsiReadCase{"startpos moves resign win", true, "move appears after terminal special token at index 1: win"},
        UsiReadCase{"startpos moves 0000", false, "invalid move token at index 0: 0000"},
        UsiReadCase{"startpos moves 7g7f none", false, "invalid move token at index 1: none"},
        UsiReadCase{"startpos moves 7g7f 7j7i", false, "invalid move token at index 1: 7j7i"},
        UsiReadCase{"startpos moves 7g7g", false, "record construction failed: illegal move at current editor position"},
        UsiReadCase{"startpos moves 7g7f 7f7e", false,
                 "record construction failed: illegal move at current editor position"}));

TEST(UsiRecordReader, BuildsTheMainLineAndTerminal) {
  // Three moves leave White to move, so "win" is White's declaration. The moves take nodes 2 to 4,
  // which makes 8h2b+ node 4.
  const Record record = *record_from_usi_position("position startpos moves 7g7f 3c3d 8h2b+ win", true);
  EXPECT_EQ(record.init_position_sfen(), std::nullopt);
  EXPECT_EQ(record.move_count(), 3u);
  EXPECT_EQ(record.result(), GameResult::WhiteWinByDeclaration);
  EXPECT_EQ(record.node(4).move()->to_usi(), "8h2b+");

  // A start given as SFEN is stored as that text, while "startpos" stores no SFEN at all.
  const Record bare = *record_from_usi_position(START + " moves 7g7f", false);
  EXPECT_EQ(bare.init_position_sfen(), START);
}

// Kings walking back and forth past the 16-bit ply: the record reads up to the largest ply and
// then fails clearly instead of wrapping the ply.
TEST(UsiRecordReader, LongRecordStopsAtTheLargestPly) {
  // Four moves bring both kings back to their squares with Black to move, so the cycle stays legal
  // for any length.
  const std::array<const char*, 4> shuffle{"5i4h", "5a4b", "4h5i", "4b5a"};
  std::string command = "position startpos moves";
  // The game starts at ply 1, so 65534 moves reach ply 65535 and the next one must fail; 70000
  // goes well past that.
  for (int ply = 0; ply < 70000; ++ply) {
    command += ' ';
    command += shuffle[ply % 4];
  }
  const auto record = record_from_usi_position(command, false);
  ASSERT_FALSE(record.has_value());
  EXPECT_EQ(to_string(record.error()), "record construction failed: game ply would exceed 65535 at current editor position");

  // A line that ends exactly at the largest ply reads and writes back.
  std::string longest = "position sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 60001 moves";
  // 60001 + 5534 = 65535, so the last of these moves lands exactly on the limit.
  for (int ply = 0; ply < 5534; ++ply) {
    longest += ' ';
    longest += shuffle[ply % 4];
  }
  const auto read = record_from_usi_position(longest, false);
  ASSERT_TRUE(read.has_value()) << to_string(read.error());
  EXPECT_EQ(read->move_count(), 5534u);
  EXPECT_EQ(record_to_usi_position(*read, false), longest);
  // 5534 % 4 is 2, so the added move is 4h5i, which continues the cycle. It fits the board, and
  // only the ply can make it fail, with the same error as the long command above.
  EXPECT_EQ(record_from_usi_position(longest + " " + shuffle[5534 % 4], false).error(), record.error());
}

}  // namespace
}  // namespace tavlon
