#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "board/position/handicap_preset.h"
#include "core/records/formats/record_samples.h"
#include "records/formats/csa/csa_record.h"

namespace tavlon {
namespace {

using test_records::line_record;

std::string written(const Record& record) {
  auto text = to_csa(record);
  if (!text) ADD_FAILURE() << to_string(text.error());
  return text.value_or("");
}

// The lines after the version line, up to the position.
std::string header_of(const RecordMetadata& metadata) {
  Record record = *Record::create(std::nullopt);
  record.metadata() = metadata;
  const std::string text = written(record);
  return text.substr(5, text.find("PI\n") - 5);
}

TEST(CsaWriter, WritesTheStartPosition) {
  EXPECT_EQ(written(line_record(std::nullopt, {})), "V2.2\nPI\n+\n");
  EXPECT_EQ(written(line_record(std::string(START_SFEN), {})), "V2.2\nPI\n+\n");
  EXPECT_EQ(written(line_record("lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", {"5c5d"})),
            "V2.2\nPI82HI22KA\n-\n-5354FU\nT0\n");
  // CSA keeps no move number: the standard arrangement at any number is PI.
  EXPECT_EQ(written(line_record("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 2", {})),
            "V2.2\nPI\n+\n");
}

TEST(CsaWriter, WritesTimesCommentsAndTheTerminal) {
  Record record = line_record(std::nullopt, {"7g7f", "3c3d"});
  record.set_initial_comment(" first \n\n second\r");
  const std::vector<RecordNodeId> ids = record.main_line_ids();
  record.node(ids[1]).set_time(ElapsedTime::from_milliseconds(12999));
  record.node(ids[1]).set_comment("a\n \n  b  ");
  EngineInfo info;
  info.nodes = 5;
  record.node(ids[0]).set_engine_info(info);
  ASSERT_TRUE(record.set_main_terminal(SpecialMove{std::nullopt, SpecialKind::Resign, GameResult::WhiteWin}, {}));
  EXPECT_EQ(written(record), "V2.2\nPI\n+\n'*first\n'*second\n+7776FU\nT0\n-3334FU\nT12\n'*a\n'*b\n%TORYO\n");
  // CSA has no name for a try-rule win: the terminal is left out with its comment rather than
  // written as a declaration win.
  NodeAnnotation commented;
  commented.comment = "try";
  ASSERT_TRUE(record.set_main_terminal(SpecialMove{std::nullopt, SpecialKind::Try, GameResult::BlackWinByTryRule}, commented));
  EXPECT_EQ(written(record), "V2.2\nPI\n+\n'*first\n'*second\n+7776FU\nT0\n-3334FU\nT12\n'*a\n'*b\n");

  NodeAnnotation timed;
  timed.time = ElapsedTime::from_milliseconds(4000);
  ASSERT_TRUE(record.set_main_terminal(SpecialMove{std::nullopt, SpecialMoveKind::unknown("%FOO"), GameResult::Paused}, timed));
  EXPECT_TRUE(written(record).ends_with("T12\n'*a\n'*b\n%FOO\nT4\n"));
  ASSERT_TRUE(record.set_main_terminal(SpecialMove{std::nullopt, SpecialMoveKind::unknown("FOO"), GameResult::Paused}, {}));
  EXPECT_TRUE(written(record).ends_with("'*b\n%FOO\n"));
}

// A game stopped at its move limit, known only by its summary line, keeps that ending through a
// writing and a reading.
TEST(CsaWriter, WritesTheMoveLimitOfASummaryLineSoThatItReadsBack) {
  const auto read = from_csa_str("+\n+7776FU\n-3334FU\n'summary:max_moves:a draw:b draw\n");
  ASSERT_TRUE(read.has_value());
  const std::string text = written(*read);
  EXPECT_EQ(text, "V2.2\nPI\n+\n+7776FU\nT0\n-3334FU\nT0\n%MAX_MOVES\n");
  const auto again = from_csa_str(text);
  ASSERT_TRUE(again.has_value());
  const SpecialMove* special = again->node(again->main_line_last()).special();
  ASSERT_NE(special, nullptr);
  EXPECT_EQ(special->kind, SpecialKind::MaxMoves);
  EXPECT_EQ(special->result, GameResult::DrawByMaxPlies);
  EXPECT_EQ(again->move_count(), 2u);
}

struct TerminalName {
  SpecialKind kind;
  std::string_view line;
};

class CsaTerminalLine : public testing::TestWithParam<TerminalName> {};

// With no result recorded the kind chooses the name; a kind CSA cannot name is left out.
TEST_P(CsaTerminalLine, IsWrittenForTheKind) {
  Record record = *Record::create(std::nullopt);
  ASSERT_TRUE(record.set_main_terminal(SpecialMove{std::nullopt, GetParam().kind, GameResult::Invalid}, {}));
  const std::string_view line = GetParam().line;
  EXPECT_EQ(written(record), std::string("V2.2\nPI\n+\n") + std::string(line) + (line.empty() ? "" : "\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CsaTerminalLine,
    testing::Values(TerminalName{SpecialKind::Interrupt, "%CHUDAN"}, TerminalName{SpecialKind::Resign, "%TORYO"},
                    TerminalName{SpecialKind::MaxMoves, "%MAX_MOVES"}, TerminalName{SpecialKind::Impasse, "%JISHOGI"},
                    TerminalName{SpecialKind::Draw, "%HIKIWAKE"}, TerminalName{SpecialKind::RepetitionDraw, "%SENNICHITE"},
                    TerminalName{SpecialKind::Mate, "%TSUMI"}, TerminalName{SpecialKind::NoMate, "%FUZUMI"},
                    TerminalName{SpecialKind::Timeout, "%TIME_UP"},
                    TerminalName{SpecialKind::WinByIllegalMove, "%ILLEGAL_MOVE"},
                    // Black to move lost by its own illegal action, which reads back as that kind.
                    TerminalName{SpecialKind::LoseByIllegalMove, "%-ILLEGAL_ACTION"},
                    TerminalName{SpecialKind::WinByDeclaration, "%KACHI"}, TerminalName{SpecialKind::WinByDefault, ""},
                    TerminalName{SpecialKind::LoseByDefault, ""}, TerminalName{SpecialKind::Try, ""},
                    TerminalName{SpecialKind::Unknown, "%"}));

TEST(CsaWriter, WritesHeaderLines) {
  RecordMetadata metadata;
  metadata.set(RecordMetadataKey::Comment, "a\\b\nc\r");
  metadata.set(RecordMetadataKey::BlackPlayer, "先手");
  metadata.set(RecordMetadataKey::Site, "");
  metadata.set(RecordMetadataKey::GameName, "not written");
  metadata.time_control = TimeControl{600, 30, 0};
  metadata.black_time_control = TimeControl{0, 0, 0};
  metadata.max_moves = 256;
  metadata.set_attribute("SITE", "skipped: SITE has its line");
  metadata.set_attribute("EVENT", "written in its place: no EVENT value");
  metadata.set_attribute("A", "first");
  // The note is trimmed as the reader trims it.
  EXPECT_EQ(header_of(metadata),
            "$NOTE:a\\\\b\\nc\nN+先手\n$EVENT:written in its place: no EVENT value\n$SITE:\n$TIME_LIMIT:00:10+30\n"
            "$TIME+:0+0+0\n$MAX_MOVES:256\n$A:first\n");
}

struct TimeLine {
  TimeControl control;
  std::string_view line;
};

class CsaTimeControlLine : public testing::TestWithParam<TimeLine> {};

TEST_P(CsaTimeControlLine, IsWrittenSoThatItReadsBack) {
  RecordMetadata metadata;
  metadata.time_control = GetParam().control;
  const std::string header = header_of(metadata);
  EXPECT_EQ(header, GetParam().line);
  EXPECT_EQ(from_csa_str(header)->metadata().time_control, GetParam().control);
}

// A base that is not whole minutes keeps its seconds in the three-number form; a control of
// nothing is written too.
INSTANTIATE_TEST_SUITE_P(Controls, CsaTimeControlLine,
                         testing::Values(TimeLine{{600, 30, 0}, "$TIME_LIMIT:00:10+30\n"},
                                         TimeLine{{5400, 5, 0}, "$TIME_LIMIT:01:30+5\n"},
                                         TimeLine{{600, 30, 10}, "$TIME:600+30+10\n"}, TimeLine{{0, 0, 0}, "$TIME_LIMIT:00:00+0\n"},
                                         TimeLine{{90, 0, 0}, "$TIME:90+0+0\n"},
                                         TimeLine{{0, 10, 0}, "$TIME_LIMIT:00:00+10\n"}));

struct Refusal {
  std::function<void(Record&)> change;
  std::string_view message;
};

class CsaWriterRefuses : public testing::TestWithParam<Refusal> {};

// Values written unchanged on one line would add lines to the text: a line break in one is
// refused, and so is a colon in a custom key, which the reader would split at.
TEST_P(CsaWriterRefuses, WithItsMessage) {
  Record record = line_record(std::nullopt, {"7g7f", "3c3d", "2g2f"});
  GetParam().change(record);
  const auto text = to_csa(record);
  ASSERT_FALSE(text.has_value());
  EXPECT_TRUE(to_string(text.error()).starts_with(GetParam().message)) << to_string(text.error());
  if (!GetParam().message.ends_with(": ")) {
    EXPECT_EQ(to_string(text.error()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, CsaWriterRefuses,
    testing::Values(
        Refusal{[](Record& r) { r.metadata().set(RecordMetadataKey::Event, "x\n+2726FU"); },
                "invalid CSA line: $EVENT value holds a line break"},
        Refusal{[](Record& r) { r.metadata().set(RecordMetadataKey::WhitePlayer, "x\r"); },
                "invalid CSA line: N- value holds a line break"},
        Refusal{[](Record& r) { r.metadata().impasse_rule = "\n"; }, "invalid CSA line: $JISHOGI value holds a line break"},
        Refusal{[](Record& r) { r.metadata().set_attribute("K", "a\nb"); }, "invalid CSA line: $K value holds a line break"},
        Refusal{[](Record& r) { r.metadata().set_attribute("a:b", "c"); }, "invalid CSA line: custom key a:b holds a colon"},
        Refusal{[](Record& r) { r.metadata().set_attribute("a\nb", "c"); }, "invalid CSA line: a custom key holds a line break"},
        Refusal{[](Record& r) {
                  r.set_main_terminal(SpecialMove{std::nullopt, SpecialMoveKind::unknown("X\n+2726FU"), GameResult::Paused}, {})
                      .value();
                },
                "invalid CSA line: the terminal name holds a line break"},
        Refusal{[](Record& r) { r.node(r.main_line_ids()[2]).set_entry(*Move::from_usi("2g2e")); }, "illegal move at index 2"},
        Refusal{[](Record& r) { r.node(r.main_line_ids()[0]).set_entry(*Move::from_usi("7g7f+")); }, "illegal move at index 0"},
        Refusal{[](Record& r) { r = test_records::ply_overflow_record(); },
                "invalid CSA line: game ply would exceed 65535 at current editor position"}));

// CSA keeps no variations: they are neither written nor replayed, so a bad one does not matter.
TEST(CsaWriter, WritesTheMainLineOnly) {
  const Record line = line_record(std::nullopt, {"7g7f", "3c3d", "2g2f"});
  Record record = line;
  const RecordNodeId variation = *record.add_child(record.main_line_ids()[0], *Move::from_usi("8c8d"), {});
  record.node(*record.add_child(variation, *Move::from_usi("2g2f"), {})).set_entry(*Move::from_usi("2g2e"));
  EXPECT_EQ(to_csa(record), to_csa(line));
}

}  // namespace
}  // namespace tavlon
