#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "board/position/handicap_preset.h"
#include "records/formats/csa/csa_record.h"
#include "core/records/formats/record_samples.h"

namespace tavlon {
namespace {

using test_records::main_line_usi;

Record read(std::string_view text) {
  auto record = from_csa_str(text);
  if (!record) ADD_FAILURE() << to_string(record.error());
  return record ? std::move(*record) : *Record::create(std::nullopt);
}

struct Refused {
  std::string_view text;
  std::string_view message;
};

class CsaReaderRefuses : public testing::TestWithParam<Refused> {};

TEST_P(CsaReaderRefuses, WithItsMessage) {
  const auto record = from_csa_str(GetParam().text);
  ASSERT_FALSE(record.has_value());
  EXPECT_EQ(to_string(record.error()), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CsaReaderRefuses,
    testing::Values(Refused{"+\n+7776FU\n-3334\n", "invalid CSA move line: -3334"},
                    Refused{"+\n+7776KA\n", "illegal move at index 0"},
                    // A move of the side not to move is a corrupted text, not that side's move.
                    Refused{"+\n-7776FU\n", "illegal move at index 0"},
                    Refused{"+\n+7776FU\n-3334FU\n-2726FU\n", "illegal move at index 2"},
                    Refused{"+\n+7776\xE6\xAD\xA9\n", "invalid CSA move line: +7776\xE6\xAD\xA9"},
                    Refused{"PI82HI22\n-\n", "invalid CSA board line: PI82HI22"},
                    Refused{"P1-KY-KEX\n", "invalid CSA board line: -KY-KEX"},
                    Refused{"P1-KY-XX\n", "invalid CSA board line: unknown piece code: XX"},
                    // Every row is read before a code is judged; the first unknown code in reading order is named.
                    Refused{"P2-KY-YY\nP1 * -XX\n", "invalid CSA board line: unknown piece code: XX"},
                    Refused{"P1-KY-XX\nP2-KEX\n", "invalid CSA board line: -KEX"},
                    Refused{"P1-KY-XX\nP+00FU\n", "invalid CSA board line: unknown piece code: XX"},
                    Refused{"P+00FU00\n", "invalid CSA line: P+00FU00"},
                    Refused{"+\n+7776FU\n$EVENT:x\n", "invalid CSA line: $EVENT:x"},
                    Refused{"+\n   \nP1 *  *  *  *  *  *  *  *  * \n", "invalid CSA line: P1 *  *  *  *  *  *  *  *  *"},
                    Refused{"+\n+7776FU\n/\n+7776FU\n", "invalid CSA line: /"},
                    Refused{"P1 *  *  *  * -OU *  *  *  * \nP9 *  *  *  * +OU *  *  *  * \nP+00KI00KI00KI00KI00KI00KI00KI00KI\n",
                            "failed to parse SFEN: invalid hand count for PieceType(7): 8"}));

TEST(CsaReader, ReadsMovesAndTerminalWithTheResultOfTheSideToMove) {
  const Record record = read("+\n+7776FU\n-3334FU\n%TORYO\n");
  EXPECT_EQ(record.init_position_sfen(), std::string(START_SFEN));
  EXPECT_EQ(main_line_usi(record), (std::vector<std::string>{"7g7f", "3c3d"}));
  const SpecialMove& terminal = *record.node(record.main_line_last()).special();
  EXPECT_EQ(terminal.kind, SpecialMoveKind(SpecialKind::Resign));
  EXPECT_EQ(terminal.result, GameResult::WhiteWin);
  EXPECT_EQ(terminal.raw, "%TORYO");
}

constexpr std::string_view STANDARD_ROWS =
    "P1-KY-KE-GI-KI-OU-KI-GI-KE-KY\nP2 * -HI *  *  *  *  * -KA * \nP3-FU-FU-FU-FU-FU-FU-FU-FU-FU\n"
    "P4 *  *  *  *  *  *  *  *  * \nP5 *  *  *  *  *  *  *  *  * \nP6 *  *  *  *  *  *  *  *  * \n"
    "P7+FU+FU+FU+FU+FU+FU+FU+FU+FU\nP8 * +KA *  *  *  *  * +HI * \nP9+KY+KE+GI+KI+OU+KI+GI+KE+KY\n";

struct StartCase {
  std::string_view text;
  std::string_view sfen;
};

class CsaStartPosition : public testing::TestWithParam<StartCase> {};

TEST_P(CsaStartPosition, BecomesTheInitialSfen) { EXPECT_EQ(read(GetParam().text).init_position_sfen(), GetParam().sfen); }

INSTANTIATE_TEST_SUITE_P(
    Texts, CsaStartPosition,
    testing::Values(
        StartCase{"", START_SFEN}, StartCase{"\xEF\xBB\xBFV2.2\n+\n", START_SFEN},
        StartCase{"PI82HI22KA\n-\n", "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
        StartCase{"P1-KY-KE\n", "ln7/9/9/9/9/9/9/9/9 b - 1"},
        // Empty lines and lines of commas are no statements and do not end the header.
        StartCase{"\n,,\nPI11KY\n\n-\n", "lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
        // 00AL gives its side every piece of the whole set not placed elsewhere, as problem
        // files mean it: Black's golds leave White two.
        StartCase{"P1 *  *  *  * -OU *  *  *  * \nP9 *  *  *  * +OU *  *  *  * \nP+00KI00KI\nP-00AL\n",
                  "4k4/9/9/9/9/9/9/9/4K4 b 2G2r2b2g4s4n4l18p 1"},
        StartCase{"P1 *  *  *  * -OU *  *  *  * \nP2 *  *  *  * +TO\nP+00AL\n",
                  "4k4/4+P4/9/9/9/9/9/9/9 b 2R2B4G4S4N4L17P 1"},
        StartCase{"P+55KA\nP-00FU00FU\n", "9/9/9/9/4B4/9/9/9/9 b 2p 1"},
        // The standard rows, however spaced, are the standard start; a row less, a piece
        // more or a hand line is read square by square.
        StartCase{STANDARD_ROWS, START_SFEN},
        StartCase{"P1-KY-KE-GI-KI-OU-KI-GI-KE-KY\nP2 * -HI *  *  *  *  * -KA * \nP3-FU-FU-FU-FU-FU-FU-FU-FU-FU\n"
                  "P4*********\nP5 *  *  *  *  *  *  *  *  * \nP6 *  *  *  *  *  *  *  *  * \n"
                  "P7+FU+FU+FU+FU+FU+FU+FU+FU+FU\nP8 * +KA *  *  *  *  * +HI * \nP9+KY+KE+GI+KI+OU+KI+GI+KE+KY\n-\n",
                  "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
        StartCase{std::string_view(STANDARD_ROWS).substr(0, std::string_view(STANDARD_ROWS).rfind("P9")),
                  "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/9 b - 1"},
        StartCase{"P1-KY-KE-GI-KI-OU-KI-GI-KE-KY\nP2 * -HI *  *  *  *  * -KA * \nP3-FU-FU-FU-FU-FU-FU-FU-FU-FU\n"
                  "P4 *  *  *  *  *  *  *  *  * \nP5 *  *  *  * -FU *  *  *  * \nP6 *  *  *  *  *  *  *  *  * \n"
                  "P7+FU+FU+FU+FU+FU+FU+FU+FU+FU\nP8 * +KA *  *  *  *  * +HI * \nP9+KY+KE+GI+KI+OU+KI+GI+KE+KY\n",
                  "lnsgkgsnl/1r5b1/ppppppppp/9/4p4/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"},
        StartCase{"PI\nP+00FU\n", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b P 1"}));

TEST(CsaReader, ReadsTimesCommentsAndEvaluations) {
  const Record record = read(
      "+\n  \nT5\n+7776FU,T12,'*good\n'**評価値=32001\n-3334FU\n'**評価値=99999\n'** 120 +2726FU\n"
      "'**評価値=\n+2726FU\nT1:30\n'*one\n'* two \n");
  const std::vector<RecordNodeId> ids = record.main_line_ids();
  ASSERT_EQ(ids.size(), 3u);
  const NodeAnnotation first = record.node(ids[0]).annotation();
  EXPECT_EQ(first.time, ElapsedTime::from_milliseconds(12000));
  EXPECT_EQ(first.comment, "good");
  EXPECT_EQ(first.engine_info->eval, (EngineEval{32001, true}));
  // The engine line after an evaluation replaces it.
  const NodeAnnotation second = record.node(ids[1]).annotation();
  EXPECT_EQ(second.engine_info->eval, (EngineEval{120, false}));
  EXPECT_EQ(second.comment, std::nullopt);
  const NodeAnnotation third = record.node(ids[2]).annotation();
  EXPECT_EQ(third.time, ElapsedTime::from_milliseconds(90000));
  EXPECT_EQ(third.comment, "one\ntwo");
  EXPECT_EQ(third.engine_info, std::nullopt);

  // A time before the first move of the move part goes to that move.
  // A time beyond 32-bit milliseconds is no time rather than a wrapped one.
  const Record huge = read("+\n+7776FU\nT4294968\n");
  EXPECT_EQ(huge.node(huge.main_line_ids()[0]).time(), std::nullopt);

  const Record pending = read("+\n  \nT5\n+7776FU\n");
  EXPECT_EQ(pending.node(pending.main_line_ids()[0]).time(), ElapsedTime::from_milliseconds(5000));
}

// Game servers write an engine's score and expected line after its move.
TEST(CsaReader, ReadsTheEvaluationOfEngineLines) {
  const Record record = read(
      "V2.2\nN+engine_a\nN-engine_b\nPI\n+\n+7776FU,T3\n'** 120 3c3d 2g2f\n-3334FU,T2\n'** -30000\n"
      "+2726FU,T1\n'** 99999 -8384FU\n-8384FU,T1\n'** 1.5 x\n'** x 5\n'**  7\n+2625FU\n'**40\n%TORYO\n");
  const std::vector<RecordNodeId> ids = record.main_line_ids();
  ASSERT_EQ(ids.size(), 5u);
  const auto eval_of = [&](std::size_t ply) -> std::optional<EngineEval> {
    const auto& info = record.node(ids[ply]).engine_info();
    return info ? info->eval : std::nullopt;
  };
  EXPECT_EQ(eval_of(0), (EngineEval{120, false}));
  EXPECT_EQ(eval_of(1), (EngineEval{-30000, false}));
  EXPECT_EQ(eval_of(2), (EngineEval{32767, true}));
  // No integer right after "'** ": no evaluation, and the line is no comment either.
  EXPECT_EQ(eval_of(3), std::nullopt);
  EXPECT_EQ(record.node(ids[3]).comment(), std::nullopt);
  // Without the space the line is a comment, as before.
  EXPECT_EQ(eval_of(4), std::nullopt);
  EXPECT_EQ(record.node(ids[4]).comment(), "*40");
  for (std::size_t ply = 0; ply < 3; ++ply) EXPECT_EQ(record.node(ids[ply]).comment(), std::nullopt);
}

struct IllegalEnd {
  std::string_view text;
  std::vector<std::string> moves;
  SpecialMoveKind kind;
  GameResult result;
  std::string_view comment;
};

class CsaIllegalMoveEnd : public testing::TestWithParam<IllegalEnd> {};

// A game decided by an illegal move: the refused move is not played, its text opens the
// terminal's comment, and its side loses; written again, the terminal reads back the same.
TEST_P(CsaIllegalMoveEnd, KeepsTheMovesBeforeItAndTheTerminal) {
  const IllegalEnd& c = GetParam();
  const Record record = read(c.text);
  EXPECT_EQ(main_line_usi(record), c.moves);
  const RecordNode& last = record.node(record.main_line_last());
  ASSERT_NE(last.special(), nullptr);
  EXPECT_EQ(last.special()->kind, c.kind);
  EXPECT_EQ(last.special()->result, c.result);
  EXPECT_EQ(last.comment(), c.comment);

  const auto text = to_csa(record);
  ASSERT_TRUE(text.has_value()) << to_string(text.error());
  const Record again = read(*text);
  EXPECT_EQ(main_line_usi(again), c.moves);
  EXPECT_EQ(again.node(again.main_line_last()).special()->result, c.result) << *text;
  EXPECT_EQ(again.node(again.main_line_last()).comment(), c.comment);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CsaIllegalMoveEnd,
    testing::Values(
        IllegalEnd{"+\n+7776FU\n-3334FU\n+2725FU\n%ILLEGAL_MOVE\n", {"7g7f", "3c3d"}, SpecialKind::WinByIllegalMove,
                   GameResult::WhiteWinByIllegalMove, "+2725FU"},
        // The refused move's time is dropped; its comment follows its text.
        IllegalEnd{"+\n+7776FU\n-3334FU\n+2725FU,T5\n'*oops\n%+ILLEGAL_ACTION\n'*end\nT1\n", {"7g7f", "3c3d"},
                   SpecialKind::WinByIllegalMove, GameResult::WhiteWinByIllegalMove, "+2725FU\noops\nend"},
        IllegalEnd{"+\n+7776FU\n-3335FU\n%-ILLEGAL_ACTION\n", {"7g7f"}, SpecialKind::WinByIllegalMove,
                   GameResult::BlackWinByIllegalMove, "-3335FU"},
        IllegalEnd{"+\n+7776FU\n-3335FU\n%ILLEGAL_MOVE\n", {"7g7f"}, SpecialKind::WinByIllegalMove,
                   GameResult::BlackWinByIllegalMove, "-3335FU"},
        // A move the position cannot make at all (no piece on 55) is refused the same way.
        IllegalEnd{"+\n+5554FU\n%ILLEGAL_MOVE\n", {}, SpecialKind::WinByIllegalMove, GameResult::WhiteWinByIllegalMove,
                   "+5554FU"}));

TEST(CsaReader, RefusesAnIllegalMoveNotFollowedByItsSidesLoss) {
  for (const std::string_view text : {
           // White's illegal move with Black named as the offender, or another terminal.
           "+\n+7776FU\n-3335FU\n%+ILLEGAL_ACTION\n",
           "+\n+7776FU\n-3335FU\n%TORYO\n",
           // A move between the refused move and the terminal, or no terminal.
           "+\n+7776FU\n-3335FU\n+2726FU\n%ILLEGAL_MOVE\n",
           "+\n+7776FU\n-3335FU\n",
           // A move line signed for the side not to move.
           "+\n+7776FU\n+2726FU\n%ILLEGAL_MOVE\n",
       }) {
    const auto record = from_csa_str(text);
    ASSERT_FALSE(record.has_value()) << text;
    EXPECT_EQ(to_string(record.error()), "illegal move at index 1") << text;
  }
}

struct TerminalCase {
  std::string_view text;
  SpecialMoveKind kind;
  GameResult result;
};

class CsaTerminal : public testing::TestWithParam<TerminalCase> {};

TEST_P(CsaTerminal, GivesKindAndResult) {
  const Record record = read(GetParam().text);
  const SpecialMove* special = record.node(record.main_line_last()).special();
  ASSERT_NE(special, nullptr);
  EXPECT_EQ(special->kind, GetParam().kind);
  EXPECT_EQ(special->result, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CsaTerminal,
    testing::Values(TerminalCase{"+\n%TIME_UP\n", SpecialKind::Timeout, GameResult::WhiteWinByTimeout},
                    TerminalCase{"+\n+7776FU\n%TIME_UP\n", SpecialKind::Timeout, GameResult::BlackWinByTimeout},
                    TerminalCase{"+\n%+ILLEGAL_ACTION\n", SpecialKind::WinByIllegalMove, GameResult::WhiteWinByIllegalMove},
                    TerminalCase{"+\n+7776FU\n%+ILLEGAL_ACTION\n", SpecialKind::LoseByIllegalMove,
                                 GameResult::WhiteWinByIllegalMove},
                    TerminalCase{"+\n%-ILLEGAL_ACTION\n", SpecialKind::LoseByIllegalMove, GameResult::BlackWinByIllegalMove},
                    TerminalCase{"+\n%KACHI\n", SpecialKind::WinByDeclaration, GameResult::BlackWinByDeclaration},
                    TerminalCase{"+\n%HIKIWAKE\n", SpecialKind::Draw, GameResult::DrawByImpasse},
                    TerminalCase{"+\n%FUZUMI\n", SpecialKind::NoMate, GameResult::Paused},
                    TerminalCase{"+\n%ERROR\n", SpecialMoveKind::unknown("ERROR"), GameResult::Error},
                    TerminalCase{"+\n%FOO\n", SpecialMoveKind::unknown("FOO"), GameResult::Paused},
                    TerminalCase{"+\n%%TORYO\n", SpecialMoveKind::unknown("TORYO"), GameResult::Paused},
                    TerminalCase{"+\n%%\n", SpecialMoveKind::unknown(""), GameResult::Paused}));

struct SummaryCase {
  std::string_view text;
  // The terminal read, nothing where the main line ends with its last move.
  std::optional<SpecialMove> terminal;
};

class CsaSummaryLine : public testing::TestWithParam<SummaryCase> {};

TEST_P(CsaSummaryLine, EndsAGameWithoutATerminalAtTheMoveLimitOnly) {
  const Record record = read(GetParam().text);
  EXPECT_EQ(record.move_count(), 2u);
  const SpecialMove* special = record.node(record.main_line_last()).special();
  EXPECT_EQ(special == nullptr ? std::nullopt : std::optional(*special), GetParam().terminal);
}

const SpecialMove MOVE_LIMIT{std::nullopt, SpecialKind::MaxMoves, GameResult::DrawByMaxPlies};

INSTANTIATE_TEST_SUITE_P(
    Texts, CsaSummaryLine,
    testing::Values(SummaryCase{"+\n+7776FU\nT1\n-3334FU\nT2\n'summary:max_moves:a draw:b draw\n'$END_TIME:x\n", MOVE_LIMIT},
                    SummaryCase{"+\n+7776FU\n-3334FU\n  'summary:max_moves:a draw:b draw  \n", MOVE_LIMIT},
                    SummaryCase{"+\n+7776FU\n'summary:max_moves:a draw:b draw\n-3334FU\n", MOVE_LIMIT},
                    // A terminal line says how the game ended, whatever the summary says.
                    SummaryCase{"+\n+7776FU\n-3334FU\n%CHUDAN\n'summary:max_moves:a draw:b draw\n",
                                SpecialMove{"%CHUDAN", SpecialKind::Interrupt, GameResult::Paused}},
                    SummaryCase{"+\n+7776FU\n-3334FU\n'summary:toryo:a win:b lose\n", std::nullopt},
                    SummaryCase{"+\n+7776FU\n-3334FU\n'summary:abnormal:a draw:b draw\n", std::nullopt},
                    SummaryCase{"+\n+7776FU\n-3334FU\n'*summary:max_moves:a draw:b draw\n", std::nullopt},
                    SummaryCase{"+\n+7776FU\n-3334FU\n'summary:max_move\n", std::nullopt}));

TEST(CsaReader, KeepsTheTerminalsCommentAndTimeAndIgnoresTheRest) {
  const Record record = read("+\n+7776FU\n%TORYO\n'*end\nT3\n/\n+\n+2726FU\n%CHUDAN\n");
  EXPECT_EQ(record.move_count(), 1u);
  const RecordNode& terminal = record.node(record.main_line_last());
  EXPECT_EQ(terminal.comment(), "end");
  EXPECT_EQ(terminal.time(), ElapsedTime::from_milliseconds(3000));
}

TEST(CsaReader, ReadsHeaderLines) {
  const Record record = read(
      "V2.2\nN+先手 \nN-\n$EVENT:ev\n$SITE: site \n$START_TIME:2003/05/03 10:30:00\n$TIME_LIMIT:00:10+30\n"
      "$TIME+:60+0+5\n$TIME-:x\n$MAX_MOVES:+256\n$JISHOGI:27\n$NOTE:a\\nb\\\\c\\x\n$NOTE:d\n$FOO:bar,baz\n$BARE\n"
      "'*opening\n'CSA encoding=SHIFT_JIS\n+\n");
  const RecordMetadata& metadata = record.metadata();
  EXPECT_EQ(metadata.get(RecordMetadataKey::BlackPlayer), "先手");
  EXPECT_EQ(metadata.get(RecordMetadataKey::WhitePlayer), "");
  EXPECT_EQ(metadata.get(RecordMetadataKey::Event), "ev");
  EXPECT_EQ(metadata.get(RecordMetadataKey::Site), "site");
  EXPECT_EQ(metadata.get(RecordMetadataKey::StartDate), "2003/05/03 10:30:00");
  EXPECT_EQ(metadata.time_control, (TimeControl{600, 30, 0}));
  EXPECT_EQ(metadata.black_time_control, (TimeControl{60, 0, 5}));
  EXPECT_EQ(metadata.white_time_control, std::nullopt);
  EXPECT_EQ(metadata.max_moves, 256u);
  EXPECT_EQ(metadata.impasse_rule, "27");
  EXPECT_EQ(metadata.get(RecordMetadataKey::Comment), "a\nb\\c\\x\nd");
  // Values the writer would write otherwise keep their text beside their fields.
  EXPECT_EQ(metadata.attributes,
            (std::map<std::string, std::string>{{"FOO", "bar,baz"}, {"MAX_MOVES", "+256"}, {"TIME-", "x"}}));
  EXPECT_EQ(record.node(ROOT_RECORD_NODE).comment(), "opening");

  // A later value that does not read clears the field.
  EXPECT_EQ(read("$TIME_LIMIT:00:10+30\n$TIME_LIMIT:x\n$MAX_MOVES:-1\n").metadata().time_control, std::nullopt);
  EXPECT_EQ(read("$MAX_MOVES:4294967296\n").metadata().max_moves, std::nullopt);
}

}  // namespace
}  // namespace tavlon
