/*
 * Builds game records in memory, writes them with to_jkf and compares the result with expected
 * JSON text. Records come from line_record, which takes an optional SFEN and a list of USI moves;
 * written_jkf turns one into text, entry_of cuts out one entry of the moves array, and move_object
 * narrows that to the move of a one-move record. Parsed parts are dumped again before comparison,
 * so the expected strings list their keys in sorted order. The last suite checks error messages
 * instead of output.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "board/movegen/legal.h"
#include "board/position/position.h"
#include "board/position/handicap_preset.h"
#include "core/records/formats/record_samples.h"
#include "records/formats/jkf/jkf_record.h"
#include "records/formats/jkf/json_text.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

using test_records::line_record;

// ADD_FAILURE is used because gtest's ASSERT macros need a function returning void. A refused
// record is reported with its error text, and the caller carries on with an empty string.
std::string written_jkf(const Record& record) {
  auto text = to_jkf(record);
  if (!text) ADD_FAILURE() << to_string(text.error());
  return text.value_or("");
}

// The text of one entry of the moves array, by its index.
std::string entry_of(const Record& record, std::size_t index) {
  // Entry 0 stands for the starting position and holds no move, so the first move is at index 1.
  const Json document = Json::parse(written_jkf(record));
  return document["moves"][index].dump();
}

TEST(JkfWriter, WritesCompactTextWithHeaderAndPreset) {
  EXPECT_EQ(written_jkf(line_record(std::nullopt, {})), R"({"header":{},"initial":{"preset":"HIRATE"},"moves":[{}]})");
  // Times are written as zeros even though the move was given none. There is no promote key, since
  // 7f lies outside the promotion zone.
  EXPECT_EQ(written_jkf(line_record(std::nullopt, {"7g7f"})),
            R"({"header":{},"initial":{"preset":"HIRATE"},"moves":[{},{"move":{"color":0,"from":{"x":7,"y":7},)"
            R"("piece":"FU","to":{"x":7,"y":6}},"time":{"now":{"m":0,"s":0},"total":{"m":0,"s":0}}}]})");
}

struct PresetCase {
  std::string_view sfen;
  std::string_view initial;
};

class JkfInitial : public testing::TestWithParam<PresetCase> {};

TEST_P(JkfInitial, NamesPresetsByTheirExactText) {
  const Json document = Json::parse(written_jkf(line_record(std::string(GetParam().sfen), {})));
  EXPECT_EQ(document["initial"].dump(), GetParam().initial);
}

// Left and right are White's own: 7_L lacks the silver on 3a and 7_R the one on 7a. A position
// that matches no preset is written in full as OTHER. There board[0][0] is 1a, which the SFEN row
// 8k reaches after eight empty squares, and board[8][8] is 9i. Black's hand comes first and both
// list seven kinds even at zero, so 2Pr gives FU 2 in the first and HI 1 in the second.
INSTANTIATE_TEST_SUITE_P(
    Positions, JkfInitial,
    testing::Values(
        PresetCase{"lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", R"({"preset":"2"})"},
        PresetCase{"2sgkg3/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", R"({"preset":"7_L"})"},
        PresetCase{"3gkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", R"({"preset":"7_R"})"},
        PresetCase{"8k/9/9/9/9/9/9/9/K8 w 2Pr 1",
                   R"({"data":{"board":[[{"color":1,"kind":"OU"},{},{},{},{},{},{},{},{}],)"
                   R"([{},{},{},{},{},{},{},{},{}],[{},{},{},{},{},{},{},{},{}],[{},{},{},{},{},{},{},{},{}],)"
                   R"([{},{},{},{},{},{},{},{},{}],[{},{},{},{},{},{},{},{},{}],[{},{},{},{},{},{},{},{},{}],)"
                   R"([{},{},{},{},{},{},{},{},{}],[{},{},{},{},{},{},{},{},{"color":0,"kind":"OU"}]],"color":1,)"
                   R"("hands":[{"FU":2,"GI":0,"HI":0,"KA":0,"KE":0,"KI":0,"KY":0},)"
                   R"({"FU":0,"GI":0,"HI":1,"KA":0,"KE":0,"KI":0,"KY":0}]},"preset":"OTHER"})"}));

TEST(JkfWriter, DescribesEachMove) {
  // A pawn that may promote and does not, a recapture, a drop, a promotion and a choice
  // between two golds.
  const Record record = line_record("4k4/9/4P4/9/9/9/9/9/3GKG3 b P 1",
                                  {"5c5b", "5a5b", "P*5c", "5b4a", "5c5b+", "4a5b", "6i5h"});
  // promote is written as false, not left out, because the move to 5b could have promoted.
  EXPECT_EQ(entry_of(record, 1), R"({"move":{"color":0,"from":{"x":5,"y":3},"piece":"FU","promote":false,"to":{"x":5,"y":2}},)"
                                 R"("time":{"now":{"m":0,"s":0},"total":{"m":0,"s":0}}})");
  EXPECT_EQ(entry_of(record, 2), R"({"move":{"capture":"FU","color":1,"from":{"x":5,"y":1},"piece":"OU","same":true,)"
                                 R"("to":{"x":5,"y":2}},"time":{"now":{"m":0,"s":0},"total":{"m":0,"s":0}}})");
  // A drop has no from square, and H marks it although no other pawn could reach 5c.
  EXPECT_EQ(Json::parse(entry_of(record, 3))["move"].dump(),
            R"({"color":0,"piece":"FU","relative":"H","to":{"x":5,"y":3}})");
  // piece names the pawn as it was before promoting.
  EXPECT_EQ(Json::parse(entry_of(record, 5))["move"].dump(),
            R"({"color":0,"from":{"x":5,"y":3},"piece":"FU","promote":true,"to":{"x":5,"y":2}})");
  EXPECT_EQ(Json::parse(entry_of(record, 6))["move"].dump(),
            R"({"capture":"TO","color":1,"from":{"x":4,"y":1},"piece":"OU","same":true,"to":{"x":5,"y":2}})");
  // Golds on 6i and 4i both reach 5h; the higher file is on Black's left, hence L.
  EXPECT_EQ(Json::parse(entry_of(record, 7))["move"].dump(),
            R"({"color":0,"from":{"x":6,"y":9},"piece":"KI","relative":"L","to":{"x":5,"y":8}})");
}

// The move object of a record holding one move from a position.
Json move_object(std::string_view sfen, std::string_view usi) {
  return Json::parse(entry_of(line_record(std::string(sfen), {usi}), 1))["move"];
}

struct CaptureCase {
  std::string_view piece;
  std::string_view capture;
};

class JkfCapture : public testing::TestWithParam<CaptureCase> {};

// JKF players restore the captured piece from `capture` when they step back, so it names the
// piece as it stood, promoted or not.
TEST_P(JkfCapture, NamesThePieceAsItStood) {
  const std::string sfen = format_text("k8/9/9/9/4{}4/9/9/9/4R2K1 b - 1", GetParam().piece);
  EXPECT_EQ(move_object(sfen, "5i5e").value("capture", ""), GetParam().capture);
}

INSTANTIATE_TEST_SUITE_P(Pieces, JkfCapture,
                         testing::Values(CaptureCase{"+b", "UM"}, CaptureCase{"+r", "RY"}, CaptureCase{"+p", "TO"},
                                         CaptureCase{"+l", "NY"}, CaptureCase{"+n", "NK"}, CaptureCase{"+s", "NG"},
                                         CaptureCase{"p", "FU"}, CaptureCase{"b", "KA"}, CaptureCase{"r", "HI"},
                                         CaptureCase{"g", "KI"}));

struct RelativeCase {
  std::string_view sfen;
  std::string_view usi;
  std::string_view relative;  // empty: no `relative` key
};

class JkfRelative : public testing::TestWithParam<RelativeCase> {};

// The letters of the words a KI2 text uses to tell the piece apart, in the same order.
TEST_P(JkfRelative, GivesTheLettersOfTheKi2Words) {
  const Json move = move_object(GetParam().sfen, GetParam().usi);
  // A missing key reads as the empty string, which is what the cases without a word expect.
  EXPECT_EQ(move.value("relative", ""), GetParam().relative);
}

// L and R give the side, C a straight advance, U, M and D a move forwards, sideways or backwards,
// and H a drop. With golds on 6i, 4h and 4i, the move 4i5h needs two letters: R also fits 4h and U
// also fits 6i. Sides and directions are the mover's own, so White's gold going from 4d to 5e
// comes from the left and moves up.
INSTANTIATE_TEST_SUITE_P(
    Qualifiers, JkfRelative,
    testing::Values(
        RelativeCase{"4k4/9/9/9/9/9/9/9/3G1G3 b - 1", "6i5h", "L"},        // 金左
        RelativeCase{"4k4/9/9/9/9/9/9/9/3G1G3 b - 1", "4i5h", "R"},        // 金右
        RelativeCase{"4k4/9/9/9/9/9/9/9/4SS3 b - 1", "5i5h", "C"},         // 銀直
        RelativeCase{"4k4/9/9/9/9/9/9/5G3/3G1G3 b - 1", "4h5h", "M"},      // 金寄
        RelativeCase{"4k4/9/9/9/9/9/9/5G3/3G1G3 b - 1", "4i5h", "RU"},     // 金右上
        RelativeCase{"4k4/9/9/9/9/9/9/5G3/5G3 b - 1", "4i5h", "U"},        // 金上
        RelativeCase{"4k4/9/9/4G4/3G5/9/9/9/4K4 b - 1", "5d5e", "D"},      // 金引
        RelativeCase{"4k4/9/9/9/3G1G3/4GG3/9/9/4K4 b - 1", "4e5e", "RM"},  // 金右寄
        RelativeCase{"4k4/9/9/3S1S3/9/4SS3/9/9/4K4 b - 1", "4d5e", "RD"},  // 銀右引
        RelativeCase{"4k4/9/9/9/3G1G3/5GG2/9/9/4K4 b - 1", "4e5e", "RM"},  // 金右寄: 右 alone names 4六 too
        RelativeCase{"4k4/9/9/3g1g3/5g3/4g4/9/9/4K4 w - 1", "4d5e", "LU"}, // △金左上
        RelativeCase{"4k4/9/9/9/9/4+B4/9/7+B1/4K4 b - 1", "5f5e", "L"},    // 馬左
        RelativeCase{"4k4/9/9/9/9/4+B4/9/1+B5+B1/4K4 b - 1", "5f5e", ""},  // no words single out the middle horse
        RelativeCase{"4k4/9/9/9/+R7+R/9/9/9/4K4 b - 1", "9e5e", "L"},      // 龍左
        RelativeCase{"k2g1g3/3g5/9/9/9/9/9/9/4K4 w - 1", "6a5b", "RU"},    // △金右上
        RelativeCase{"k8/9/9/3S1S3/9/9/9/9/4K4 b - 1", "4d5c+", "R"},      // 銀右成
        RelativeCase{"4k4/9/9/9/9/9/9/9/K4G3 b - 1", "4i5h", ""},          // one gold: no word
        RelativeCase{"4k4/9/9/9/9/9/9/5G3/4K4 b G 1", "G*5h", "H"},        // 打, written for every drop
        RelativeCase{"4k4/9/9/9/9/9/9/9/4K4 b G 1", "G*5h", "H"}));

TEST(JkfWriter, WritesClocksRunningTotalsAndTerminalTimes) {
  Record record = line_record(std::nullopt, {"7g7f", "3c3d", "2g2f"});
  const std::vector<RecordNodeId> ids = record.main_line_ids();
  // 90,500 ms is 1 min 30.5 s; the half second is dropped in the text, and h is left out below one
  // hour.
  record.node(ids[0]).set_time(ElapsedTime::from_milliseconds(90500));
  record.node(ids[1]).set_time(ElapsedTime::from_milliseconds(3725000));
  // This is 1193 h 1 min 40 s and still fits 32 bits, but with Black's earlier 90,500 ms the sum
  // 4,294,990,500 passes the limit of 4,294,967,295.
  record.node(ids[2]).set_time(ElapsedTime::from_milliseconds(4'294'900'000));
  NodeAnnotation terminal;
  // 500,000 s is 138 h 53 min 20 s; with White's earlier 3,725 s the total is 139 h 55 min 25 s.
  terminal.time = ElapsedTime::from_milliseconds(500'000'000);
  // The text is split at line breaks, trimmed and stripped of blank lines, which leaves a and b.
  terminal.comment = "a\r\n\n  b  ";
  ASSERT_TRUE(record.set_main_terminal(SpecialMove{std::nullopt, SpecialMoveKind::unknown("abcß"), GameResult::Invalid}, terminal));
  EXPECT_EQ(Json::parse(entry_of(record, 1))["time"].dump(), R"({"now":{"m":1,"s":30},"total":{"m":1,"s":30}})");
  EXPECT_EQ(Json::parse(entry_of(record, 2))["time"].dump(), R"({"now":{"h":1,"m":2,"s":5},"total":{"h":1,"m":2,"s":5}})");
  // Totals saturate at the largest 32-bit millisecond count (1193 h 2 min 47 s).
  EXPECT_EQ(Json::parse(entry_of(record, 3))["time"].dump(),
            R"({"now":{"h":1193,"m":1,"s":40},"total":{"h":1193,"m":2,"s":47}})");
  // The terminal's total is the side to move's (White's) with the terminal's own time.
  EXPECT_EQ(Json::parse(entry_of(record, 4)).dump(),
            R"({"comments":["a","b"],"special":"ABCSS","time":{"now":{"h":138,"m":53,"s":20},)"
            R"("total":{"h":139,"m":55,"s":25}}})");
}

TEST(JkfWriter, WritesHeaderValuesAsTexts) {
  Record record = line_record(std::nullopt, {});
  RecordMetadata& metadata = record.metadata();
  metadata.set(RecordMetadataKey::BlackPlayer, "先手");
  metadata.set(RecordMetadataKey::Comment, "a\nb");
  metadata.set(RecordMetadataKey::GameName, "not written");
  metadata.time_control = TimeControl{5400, 30, 0};
  metadata.black_time_control = TimeControl{0, 0, 0};
  metadata.white_time_control = TimeControl{0, 0, 0};
  // White's control is now absent and gets no key, while Black's zero control is still written as
  // 0+0+0.
  metadata.white_time_control.reset();
  metadata.max_moves = 256;
  metadata.set_attribute("先手", "dropped: the standard value has the key");
  metadata.set_attribute("後手", "written: no standard value");
  metadata.set_attribute("戦型", "矢倉");
  // Keys are sorted by their UTF-8 bytes, which puts 備考 before 先手. The line break in the comment
  // stays inside one value, and the move limit is a string, not a number.
  EXPECT_EQ(Json::parse(written_jkf(record))["header"].dump(),
            R"({"備考":"a\nb","先手":"先手","先手持ち時間":"0+0+0","後手":"written: no standard value","戦型":"矢倉",)"
            R"("持ち時間":"1時間30分秒読み30秒","最大手数":"256"})");
}

// The control holds base time, byoyomi and increment, in seconds.
struct JapaneseTime {
  TimeControl control;
  std::string_view text;
};

class JkfTimeControl : public testing::TestWithParam<JapaneseTime> {};

TEST_P(JkfTimeControl, IsWrittenInJapanese) {
  Record record = line_record(std::nullopt, {});
  record.metadata().time_control = GetParam().control;
  const Json header = Json::parse(written_jkf(record))["header"];
  EXPECT_EQ(header.value("持ち時間", ""), GetParam().text);
}

// Hours appear only from 3600 s up, minutes whenever there is base time, and seconds only when not
// zero: 5400 s is 1時間30分, 3600 s is 1時間0分 and 45 s is 0分45秒. Without base time the byoyomi stands
// alone, and a control of zeros falls back to 0+0+0.
INSTANTIATE_TEST_SUITE_P(Controls, JkfTimeControl,
                         testing::Values(JapaneseTime{{5400, 30, 0}, "1時間30分秒読み30秒"},
                                         JapaneseTime{{3600, 0, 0}, "1時間0分"}, JapaneseTime{{600, 0, 10}, "10分加算10秒"},
                                         JapaneseTime{{0, 30, 0}, "秒読み30秒"}, JapaneseTime{{45, 0, 0}, "0分45秒"},
                                         JapaneseTime{{0, 0, 0}, "0+0+0"}));

TEST(JkfWriter, WritesVariationsAsForksWhereTheyBranch) {
  Record record = line_record(std::nullopt, {"7g7f", "3c3d", "2g2f"});
  const std::vector<RecordNodeId> ids = record.main_line_ids();
  const RecordNodeId variation = *record.add_child(ids[0], *Move::from_usi("8c8d"), {});
  ASSERT_TRUE(record.add_child(variation, *Move::from_usi("2g2f"), {}));
  ASSERT_TRUE(record.add_child(ids[0], SpecialMove{std::nullopt, SpecialKind::Resign, GameResult::BlackWin}, {}));
  ASSERT_TRUE(record.set_main_terminal(SpecialMove{std::nullopt, SpecialKind::Resign, GameResult::BlackWin}, {}));
  // This ending shares its parent, the third move, with the main terminal, so it comes out as a
  // fork of the terminal's entry.
  ASSERT_TRUE(record.add_child(ids[2], SpecialMove{std::nullopt, SpecialKind::Interrupt, GameResult::Paused}, {}));
  const Json moves = Json::parse(written_jkf(record))["moves"];
  ASSERT_EQ(moves.size(), 5u);
  // A fork belongs to the main-line entry it would replace, not to the one it follows: 8c8d
  // competes with 3c3d, so it is at index 2. Each fork is an array that begins with the branching
  // move and has no leading empty entry.
  const Json& forks = moves[2]["forks"];
  ASSERT_EQ(forks.size(), 2u);
  EXPECT_EQ(forks[0][0]["move"]["to"].dump(), R"({"x":8,"y":4})");
  EXPECT_EQ(forks[0][1]["move"]["piece"], "FU");
  EXPECT_EQ(forks[1].dump(), R"([{"special":"TORYO"}])");
  EXPECT_EQ(moves[4]["forks"].dump(), R"([[{"special":"CHUDAN"}]])");
}

struct JkfRefusal {
  std::function<void(Record&)> change;
  std::string_view message;
};

class JkfWriterRefuses : public testing::TestWithParam<JkfRefusal> {};

TEST_P(JkfWriterRefuses, WithItsMessage) {
  Record record = line_record(std::nullopt, {"7g7f", "3c3d", "2g2f"});
  GetParam().change(record);
  const auto text = to_jkf(record);
  ASSERT_FALSE(text.has_value());
  EXPECT_EQ(to_string(text.error()), GetParam().message);
}

// The index in the first message counts main-line moves from zero, so the third move gives index
// 2. Illegal moves in variations share one message without an index, however deep they lie.
INSTANTIATE_TEST_SUITE_P(
    Records, JkfWriterRefuses,
    testing::Values(
        JkfRefusal{[](Record& r) { r.node(r.main_line_ids()[2]).set_entry(*Move::from_usi("2g2e")); }, "illegal move at index 2"},
        JkfRefusal{[](Record& r) { r.add_child(r.main_line_ids()[0], *Move::from_usi("3c3e"), {}).value(); },
                "invalid move: illegal variation move"},
        JkfRefusal{[](Record& r) {
                  const RecordNodeId fork = *r.add_child(r.main_line_ids()[0], *Move::from_usi("8c8d"), {});
                  r.add_child(fork, *Move::from_usi("2g2f"), {}).value();
                  r.node(*r.add_child(fork, *Move::from_usi("6g6f"), {})).set_entry(*Move::from_usi("6g6e"));
                },
                "invalid move: illegal variation move"},
        JkfRefusal{[](Record& r) { r = test_records::ply_overflow_record(); },
                "record construction failed: game ply would exceed 65535 at current editor position"},
        // Nesting that other readers, and ours, would refuse is not written.
        JkfRefusal{[](Record& r) {
                  // Each round adds three levels of JSON nesting: the forks array, the array of
                  // one fork and the entry object in it. 400 rounds make about 1200, past the
                  // limit of 1000, while the game stays far below the ply limit.
                  r = *Record::create(std::nullopt);
                  Position position;
                  RecordNodeId parent = ROOT_RECORD_NODE;
                  for (int level = 0; level < 400; ++level) {
                    const MoveList moves = generate_all_legal_moves(position);
                    // The first child continues the line and the second becomes its fork.
                    // Following the second puts each new branch inside the one before.
                    r.add_child(parent, moves[0], {}).value();
                    parent = *r.add_child(parent, moves[1], {});
                    // The position must follow the chosen variation, or the next round would
                    // generate moves for the wrong board and the record could be refused as
                    // illegal instead of too deep.
                    position.do_move(position.move32_from_move(moves[1]));
                  }
                },
                "json serialization failed: nesting deeper than 1000 levels"}));

}  // namespace
}  // namespace tavlon
