#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "records/formats/csa/csa_record.h"
#include "records/formats/csa/csa_terminal.h"
#include "records/formats/jkf/jkf_record.h"
#include "records/formats/jkf/jkf_vocabulary.h"
#include "records/formats/kif/ki2_reader.h"
#include "records/formats/kif/ki2_writer.h"
#include "records/formats/kif/kif_reader.h"
#include "records/formats/kif/kif_terminal.h"
#include "records/formats/kif/kif_writer.h"
#include "records/formats/usi/usi_special_token.h"
#include "core/records/formats/record_samples.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

// A format's terminal names as its writer and its reader see them.
struct TerminalFormat {
  std::string_view label;
  // What the writer writes for a terminal with this side to move; nothing when it leaves it out.
  std::function<std::optional<std::string>(const SpecialMove&, Color)> write;
  // What the reader makes of the written text, and of one of the names below.
  std::function<SpecialMove(std::string_view, Color)> read_written;
  std::function<SpecialMove(std::string_view, Color)> read;
  // Every name the reader gives a meaning, and one it does not know.
  std::vector<std::string> names;
};

TerminalFormat csa_format() {
  const auto read = [](std::string_view line, Color side) { return parse_csa_special(line, side); };
  return {"CSA",
          [](const SpecialMove& special, Color side) {
            auto line = csa_terminal_line(special, side);
            EXPECT_TRUE(line.has_value());
            return line.value_or(std::nullopt);
          },
          read, read,
          {"%TORYO", "%CHUDAN", "%SENNICHITE", "%TIME_UP", "%ILLEGAL_MOVE", "%+ILLEGAL_ACTION", "%-ILLEGAL_ACTION",
           "%JISHOGI", "%KACHI", "%HIKIWAKE", "%MAX_MOVES", "%TSUMI", "%FUZUMI", "%ERROR", "%OWN"}};
}

TerminalFormat jkf_format() {
  const auto read = [](std::string_view name, Color side) { return jkf_special_from_name(name, side); };
  return {"JKF", [](const SpecialMove& special, Color side) { return jkf_special_name(special, side, false); }, read, read,
          {"TORYO", "CHUDAN", "SENNICHITE", "TIME_UP", "ILLEGAL_MOVE", "+ILLEGAL_ACTION", "-ILLEGAL_ACTION", "JISHOGI",
           "KACHI", "HIKIWAKE", "MAX_MOVES", "TSUMI", "FUZUMI", "ERROR", "OWN"}};
}

TerminalFormat usi_format() {
  // A text that is no token would be read as a move: it names no terminal.
  const auto read = [](std::string_view token, Color side) {
    return parse_usi_special_token(token, side).value_or(SpecialMove{std::nullopt, SpecialKind::Unknown, GameResult::Invalid});
  };
  return {"USI", [](const SpecialMove& special, Color side) { return usi_terminal_token(special, side); }, read, read,
          {"win", "resign", "mate", "time_up", "timeout", "draw", "sennichite", "repetition", "jishogi", "impasse",
           "max_moves", "maxmoves", "nomate", "no_mate", "interrupt", "chudan", "own"}};
}

// The record of no move with a terminal, from a start with this side to move.
Record terminal_only(const SpecialMove& special, Color side) {
  Record record = *Record::create(side == BLACK ? std::nullopt
                                                : std::optional<std::string>("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"));
  (void)record.add_child(ROOT_RECORD_NODE, special, {}).value();
  return record;
}

// KIF and KI2 are written and read whole: a KIF terminal's winner may be its result line's.
template <class Writer, class Reader>
TerminalFormat text_format(std::string_view label, Writer write, Reader read_text,
                           std::function<SpecialMove(std::string_view, Color)> read, std::vector<std::string> names) {
  return {label,
          [=](const SpecialMove& special, Color side) -> std::optional<std::string> {
            const std::string text = write(terminal_only(special, side)).value();
            if (!read_text(text).value().node(ROOT_RECORD_NODE).children.empty()) return text;
            return std::nullopt;
          },
          [=](std::string_view text, Color) {
            const Record record = read_text(text).value();
            return *record.node(record.main_line_last()).special();
          },
          std::move(read), std::move(names)};
}

TerminalFormat kif_format() {
  return text_format("KIF", record_to_kif, record_from_kif,
                     [](std::string_view word, Color side) { return kif_terminal_word(word, side); },
                     {"中断", "投了", "最大手数", "持将棋", "引き分け", "千日手", "詰み", "不詰", "切れ負け", "反則勝ち",
                      "反則負け", "入玉勝ち", "不戦勝", "不戦敗", "トライ", "詰", "入玉宣言", "封じ手"});
}

TerminalFormat ki2_format() {
  return text_format("KI2", record_to_ki2, record_from_ki2,
                     [](std::string_view line, Color side) { return *parse_kif_result_line(line, side); },
                     {"まで0手で中断", "まで0手で先手の勝ち", "まで0手で後手の勝ち", "まで0手で最大手数", "まで0手で持将棋",
                      "まで0手で千日手", "まで0手で詰み", "まで0手で不詰", "まで0手で時間切れにより先手の勝ち",
                      "まで0手で時間切れにより後手の勝ち", "まで0手で先手の反則勝ち", "まで0手で後手の反則勝ち",
                      "まで0手で先手の反則負け", "まで0手で後手の反則負け", "まで0手で先手の入玉勝ち",
                      "まで0手で後手の入玉勝ち", "まで0手で先手の不戦勝", "まで0手で後手の不戦勝", "まで0手で先手の不戦敗",
                      "まで0手で後手の不戦敗", "まで0手で先手のトライ", "まで0手で後手のトライ", "まで0手で封じ手"});
}

constexpr std::array<GameResult, 18> RESULTS{
    GameResult::BlackWin, GameResult::WhiteWin, GameResult::DrawByRepetition, GameResult::Error,
    GameResult::BlackWinByDeclaration, GameResult::WhiteWinByDeclaration, GameResult::DrawByMaxPlies, GameResult::Invalid,
    GameResult::BlackWinByForfeit, GameResult::WhiteWinByForfeit, GameResult::DrawByImpasse, GameResult::Paused,
    GameResult::BlackWinByIllegalMove, GameResult::WhiteWinByIllegalMove, GameResult::BlackWinByTimeout,
    GameResult::WhiteWinByTimeout, GameResult::BlackWinByTryRule, GameResult::WhiteWinByTryRule,
};

std::vector<SpecialMoveKind> every_special_kind() {
  std::vector<SpecialMoveKind> kinds;
  for (uint8_t kind = 0; kind < SPECIAL_KIND_NB - 1; ++kind) kinds.emplace_back(SpecialKind(kind));
  for (const char* name : {"mine", "toryo", "ERROR", "", "-ILLEGAL_ACTION", "+illegal_action", "%TORYO", "%%KACHI"}) {
    kinds.push_back(SpecialMoveKind::unknown(name));
  }
  return kinds;
}

class TerminalNames : public testing::TestWithParam<TerminalFormat> {};

// Every stored terminal is written under a name that reads back as its result (a record with no
// result takes its kind's name), or is left out exactly when no name of the format reads back as
// that result (with no result recorded, a kind without a name of its own is left out). An
// interrupted game is no game without a result: its name must read back as interrupted too.
TEST_P(TerminalNames, WrittenTerminalsReadBackWithTheirResult) {
  const TerminalFormat& format = GetParam();
  for (const SpecialMoveKind& kind : every_special_kind()) {
    for (const GameResult result : RESULTS) {
      for (const Color side : {BLACK, WHITE}) {
        const SpecialMove stored{std::nullopt, kind, result};
        const std::string context = format_text("{} kind {} '{}' result {} side {}", format.label, member_name(kind.tag),
                                                kind.name, member_name(result), side == BLACK ? "black" : "white");
        if (const std::optional<std::string> name = format.write(stored, side)) {
          const GameResult read = format.read_written(*name, side).result;
          if (result == GameResult::Invalid) continue;
          EXPECT_EQ(read, result) << context << " written " << *name;
        } else if (result != GameResult::Invalid) {
          for (const std::string& other : format.names) {
            EXPECT_NE(format.read(other, side).result, result) << context << " left out, but " << other << " names it";
          }
        }
      }
    }
  }
}

// A terminal's text read back and written again is the same text.
TEST_P(TerminalNames, WrittenTextIsWrittenAgainTheSame) {
  const TerminalFormat& format = GetParam();
  for (const SpecialMoveKind& kind : every_special_kind()) {
    for (const GameResult result : RESULTS) {
      for (const Color side : {BLACK, WHITE}) {
        const std::optional<std::string> written = format.write(SpecialMove{std::nullopt, kind, result}, side);
        if (!written) continue;
        EXPECT_EQ(format.write(format.read_written(*written, side), side), written)
            << format.label << " kind " << member_name(kind.tag) << " '" << kind.name << "' result "
            << member_name(result) << " side " << (side == BLACK ? "black" : "white");
      }
    }
  }
}

std::string format_label(const testing::TestParamInfo<TerminalFormat>& format) { return std::string(format.param.label); }

INSTANTIATE_TEST_SUITE_P(Formats, TerminalNames,
                         testing::Values(csa_format(), jkf_format(), usi_format(), kif_format(), ki2_format()), format_label);

struct WriteCase {
  SpecialMoveKind kind;
  GameResult result;
  Color side_to_move;
  std::optional<std::string_view> csa;
  std::optional<std::string_view> jkf;
  std::optional<std::string_view> usi;
};

class TerminalWriteChoice : public testing::TestWithParam<WriteCase> {};

TEST_P(TerminalWriteChoice, NamesTheStoredResult) {
  const WriteCase& c = GetParam();
  const SpecialMove special{std::nullopt, c.kind, c.result};
  const auto csa = csa_terminal_line(special, c.side_to_move);
  ASSERT_TRUE(csa.has_value());
  EXPECT_EQ(*csa, c.csa);
  EXPECT_EQ(jkf_special_name(special, c.side_to_move, false), c.jkf);
  EXPECT_EQ(usi_terminal_token(special, c.side_to_move), c.usi);
}

using enum SpecialKind;
using R = GameResult;
constexpr std::nullopt_t NO_TERMINAL = std::nullopt;
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalWriteChoice,
    testing::Values(
        // The side to move lost by its illegal move; or the named side acted illegally.
        WriteCase{WinByIllegalMove, R::BlackWinByIllegalMove, WHITE, "%ILLEGAL_MOVE", "ILLEGAL_MOVE", NO_TERMINAL},
        WriteCase{WinByIllegalMove, R::WhiteWinByIllegalMove, BLACK, "%ILLEGAL_MOVE", "ILLEGAL_MOVE", NO_TERMINAL},
        WriteCase{LoseByIllegalMove, R::BlackWinByIllegalMove, BLACK, "%-ILLEGAL_ACTION", "-ILLEGAL_ACTION", NO_TERMINAL},
        WriteCase{WinByIllegalMove, R::WhiteWinByIllegalMove, WHITE, "%+ILLEGAL_ACTION", "+ILLEGAL_ACTION", NO_TERMINAL},
        // Forfeits and try-rule wins have no name: never a declaration win.
        WriteCase{WinByDefault, R::BlackWinByForfeit, BLACK, NO_TERMINAL, NO_TERMINAL, NO_TERMINAL},
        WriteCase{LoseByDefault, R::WhiteWinByForfeit, BLACK, NO_TERMINAL, NO_TERMINAL, NO_TERMINAL},
        WriteCase{Try, R::WhiteWinByTryRule, WHITE, NO_TERMINAL, NO_TERMINAL, NO_TERMINAL},
        WriteCase{Try, R::Invalid, WHITE, NO_TERMINAL, NO_TERMINAL, "win"},
        WriteCase{WinByDefault, R::Invalid, BLACK, NO_TERMINAL, NO_TERMINAL, NO_TERMINAL},
        WriteCase{WinByDeclaration, R::BlackWinByDeclaration, BLACK, "%KACHI", "KACHI", "win"},
        WriteCase{WinByDeclaration, R::BlackWinByDeclaration, WHITE, NO_TERMINAL, NO_TERMINAL, NO_TERMINAL},
        // A resignation whose result names the side to move as winner would read back the other way.
        WriteCase{Resign, R::BlackWin, BLACK, NO_TERMINAL, NO_TERMINAL, NO_TERMINAL},
        WriteCase{Resign, R::BlackWin, WHITE, "%TORYO", "TORYO", "resign"},
        WriteCase{Resign, R::Invalid, WHITE, "%TORYO", "TORYO", "resign"},
        WriteCase{Mate, R::BlackWin, WHITE, "%TSUMI", "TSUMI", "mate"},
        // Where the kind's own name reads back another result, the name that reads back this one:
        // a draw by impasse is no repetition, a mating problem without a mate no draw.
        WriteCase{Resign, R::BlackWinByTimeout, WHITE, "%TIME_UP", "TIME_UP", "time_up"},
        WriteCase{Draw, R::DrawByImpasse, BLACK, "%HIKIWAKE", "JISHOGI", "jishogi"},
        WriteCase{Draw, R::DrawByRepetition, BLACK, "%SENNICHITE", "HIKIWAKE", "draw"},
        WriteCase{NoMate, R::Paused, BLACK, "%FUZUMI", "FUZUMI", "interrupt"},
        WriteCase{NoMate, R::DrawByMaxPlies, BLACK, "%MAX_MOVES", "MAX_MOVES", "nomate"},
        WriteCase{Interrupt, R::Error, BLACK, "%ERROR", "ERROR", NO_TERMINAL},
        // An unknown name is kept where it reads back as itself with its result: JKF reads one as a
        // game without a result, so an interrupted game's name gives way to CHUDAN there.
        WriteCase{SpecialMoveKind::unknown("mine"), R::Paused, BLACK, "%mine", "CHUDAN", "interrupt"},
        WriteCase{SpecialMoveKind::unknown("mine"), R::Invalid, BLACK, "%mine", "MINE", NO_TERMINAL},
        WriteCase{SpecialMoveKind::unknown("%mine"), R::Paused, BLACK, "%mine", "CHUDAN", "interrupt"},
        WriteCase{SpecialMoveKind::unknown("Time-up"), R::Paused, WHITE, "%Time-up", "CHUDAN", "interrupt"},
        WriteCase{SpecialMoveKind::unknown("toryo"), R::Paused, BLACK, "%toryo", "CHUDAN", "interrupt"},
        WriteCase{SpecialMoveKind::unknown("Resign"), R::WhiteWin, BLACK, "%TORYO", "TORYO", "resign"},
        WriteCase{SpecialMoveKind::unknown("mine"), R::WhiteWin, BLACK, "%TORYO", "TORYO", "resign"},
        // A CSA statement ends at a comma and is trimmed: such a name would not read back.
        WriteCase{SpecialMoveKind::unknown("a,b"), R::Paused, BLACK, "%CHUDAN", "CHUDAN", "interrupt"},
        WriteCase{SpecialMoveKind::unknown("a "), R::Invalid, BLACK, NO_TERMINAL, "A ", NO_TERMINAL}));

struct UnknownNameCase {
  std::string_view format;
  std::string_view name;
  GameResult result;
  Color side_to_move;
  std::string_view written;
  SpecialMoveKind read_kind;
  GameResult read_result;
};

class UnknownNameWrite : public testing::TestWithParam<UnknownNameCase> {};

// An Unknown kind's name is written where it reads back as that name; a name that reads back as
// another kind or name is chosen as any terminal is. Either way the text written again is the same.
TEST_P(UnknownNameWrite, KeepsOnlyANameThatReadsBackAsItself) {
  const UnknownNameCase& c = GetParam();
  SCOPED_TRACE(c.name);
  const TerminalFormat format = c.format == "CSA" ? csa_format() : jkf_format();
  const std::optional<std::string> written =
      format.write(SpecialMove{std::nullopt, SpecialMoveKind::unknown(std::string(c.name)), c.result}, c.side_to_move);
  ASSERT_EQ(written, c.written);
  const SpecialMove read = format.read_written(*written, c.side_to_move);
  EXPECT_EQ(read.kind, c.read_kind);
  EXPECT_EQ(read.result, c.read_result);
  EXPECT_EQ(format.write(read, c.side_to_move), written);
}

SpecialMoveKind unknown(std::string_view name) { return SpecialMoveKind::unknown(std::string(name)); }

std::string unknown_case_label(const testing::TestParamInfo<UnknownNameCase>& c) {
  return format_text("{}_{}", c.param.format, c.index);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnknownNameWrite,
    testing::Values(
        // Names of the table read back as its kinds: the table's name for the result instead.
        UnknownNameCase{"CSA", "-ILLEGAL_ACTION", R::BlackWinByIllegalMove, WHITE, "%ILLEGAL_MOVE", WinByIllegalMove,
                        R::BlackWinByIllegalMove},
        UnknownNameCase{"CSA", "-ILLEGAL_ACTION", R::BlackWinByIllegalMove, BLACK, "%-ILLEGAL_ACTION",
                        LoseByIllegalMove, R::BlackWinByIllegalMove},
        UnknownNameCase{"CSA", "+ILLEGAL_ACTION", R::WhiteWinByIllegalMove, BLACK, "%ILLEGAL_MOVE", WinByIllegalMove,
                        R::WhiteWinByIllegalMove},
        UnknownNameCase{"CSA", "TORYO", R::WhiteWin, BLACK, "%TORYO", Resign, R::WhiteWin},
        UnknownNameCase{"CSA", "TORYO", R::Paused, BLACK, "%CHUDAN", Interrupt, R::Paused},
        // The reader drops every leading percent sign, the writer prints one.
        UnknownNameCase{"CSA", "%TORYO", R::Paused, BLACK, "%CHUDAN", Interrupt, R::Paused},
        UnknownNameCase{"CSA", "%%KACHI", R::Paused, WHITE, "%CHUDAN", Interrupt, R::Paused},
        UnknownNameCase{"CSA", "%%mine", R::Paused, BLACK, "%CHUDAN", Interrupt, R::Paused},
        // Names that read back as themselves.
        UnknownNameCase{"CSA", "%mine", R::Paused, BLACK, "%mine", unknown("mine"), R::Paused},
        UnknownNameCase{"CSA", "mine", R::Invalid, WHITE, "%mine", unknown("mine"), R::Paused},
        UnknownNameCase{"CSA", "toryo", R::Paused, BLACK, "%toryo", unknown("toryo"), R::Paused},
        UnknownNameCase{"CSA", "-illegal_action", R::Paused, BLACK, "%-illegal_action", unknown("-illegal_action"),
                        R::Paused},
        UnknownNameCase{"CSA", "ERROR", R::Error, BLACK, "%ERROR", unknown("ERROR"), R::Error},
        // JKF upper-cases a name, and its reader knows the table's names in any case.
        UnknownNameCase{"JKF", "+illegal_action", R::WhiteWinByIllegalMove, BLACK, "ILLEGAL_MOVE", WinByIllegalMove,
                        R::WhiteWinByIllegalMove},
        UnknownNameCase{"JKF", "+ILLEGAL_ACTION", R::WhiteWinByIllegalMove, WHITE, "+ILLEGAL_ACTION",
                        LoseByIllegalMove, R::WhiteWinByIllegalMove},
        UnknownNameCase{"JKF", "-ILLEGAL_ACTION", R::BlackWinByIllegalMove, WHITE, "ILLEGAL_MOVE", WinByIllegalMove,
                        R::BlackWinByIllegalMove},
        UnknownNameCase{"JKF", "Toryo", R::WhiteWin, BLACK, "TORYO", Resign, R::WhiteWin},
        UnknownNameCase{"JKF", "toryo", R::Paused, BLACK, "CHUDAN", Interrupt, R::Paused},
        UnknownNameCase{"JKF", "error", R::Paused, BLACK, "CHUDAN", Interrupt, R::Paused},
        UnknownNameCase{"JKF", "error", R::Error, BLACK, "ERROR", Interrupt, R::Error},
        // Names that read back as themselves once upper-cased, as games without a result: an
        // interrupted game's name would not keep its result.
        UnknownNameCase{"JKF", "mine", R::Invalid, BLACK, "MINE", unknown("MINE"), R::Invalid},
        UnknownNameCase{"JKF", "%toryo", R::Invalid, WHITE, "%TORYO", unknown("%TORYO"), R::Invalid},
        UnknownNameCase{"JKF", "illegal_action", R::Invalid, WHITE, "ILLEGAL_ACTION", unknown("ILLEGAL_ACTION"),
                        R::Invalid},
        UnknownNameCase{"JKF", "mine", R::Paused, BLACK, "CHUDAN", Interrupt, R::Paused},
        UnknownNameCase{"JKF", "illegal_action", R::Paused, WHITE, "CHUDAN", Interrupt, R::Paused},
        UnknownNameCase{"JKF", "封じ手", R::Paused, WHITE, "CHUDAN", Interrupt, R::Paused}),
    unknown_case_label);

// A terminal JKF cannot name is written as CHUDAN where variations stand beside it, so that none
// of them is read back in its place; alone, it is left out.
TEST(JkfTerminal, UnnamedBesideVariationsIsAnInterruption) {
  Record record = test_records::line_record(std::nullopt, {"7g7f"});
  const RecordNodeId first = record.main_line_ids()[0];
  NodeAnnotation commented;
  commented.comment = "try";
  ASSERT_TRUE(record.set_main_terminal(SpecialMove{std::nullopt, Try, R::WhiteWinByTryRule}, commented));
  const auto alone = from_jkf_str(*to_jkf(record));
  ASSERT_TRUE(alone.has_value());
  EXPECT_EQ(alone->node(first).children.size(), 0u);
  ASSERT_TRUE(record.add_child(first, SpecialMove{std::nullopt, Resign, R::BlackWin}, {}));
  const auto text = to_jkf(record);
  ASSERT_TRUE(text.has_value());
  const auto again = from_jkf_str(*text);
  ASSERT_TRUE(again.has_value()) << to_string(again.error());
  ASSERT_EQ(again->node(first).children.size(), 2u) << *text;
  const RecordNode& main_end = again->node(again->node(first).children.front());
  EXPECT_EQ(*main_end.special(), (SpecialMove{"CHUDAN", Interrupt, R::Paused}));
  EXPECT_EQ(main_end.comment(), "try");
  EXPECT_EQ(again->node(again->node(first).children.back()).special()->result, R::BlackWin);
  EXPECT_EQ(to_jkf(*again), text);
}

// A game read from another format, its ending a word of no result that format knows.
struct ReadEnding {
  std::string_view label;
  Record (*read)(std::string_view);
  std::string_view text;
  GameResult result;
};

class EndingThroughJkf : public testing::TestWithParam<ReadEnding> {};

// JKF reads a name it does not know as a game without a result: an ending the other readers take
// for an interruption comes back from JKF as one, whatever it was called.
TEST_P(EndingThroughJkf, KeepsTheResultItWasReadWith) {
  const ReadEnding& c = GetParam();
  const Record record = c.read(c.text);
  ASSERT_EQ(record.result(), c.result);
  const auto text = to_jkf(record);
  ASSERT_TRUE(text.has_value()) << to_string(text.error());
  const auto back = from_jkf_str(*text);
  ASSERT_TRUE(back.has_value()) << to_string(back.error());
  EXPECT_EQ(back->result(), c.result) << *text;
  EXPECT_EQ(to_jkf(*back), text);
}

Record read_kif(std::string_view text) { return record_from_kif(text).value(); }
Record read_ki2(std::string_view text) { return record_from_ki2(text).value(); }
Record read_csa(std::string_view text) { return from_csa_str(text).value(); }

std::string ending_label(const testing::TestParamInfo<ReadEnding>& c) { return std::string(c.param.label); }

INSTANTIATE_TEST_SUITE_P(
    Words, EndingThroughJkf,
    testing::Values(ReadEnding{"KifTimeUp", read_kif, "手数----指手----\n   1 ７六歩(77)\n   2 Time-up\n", R::Paused},
                    ReadEnding{"KifSealedMove", read_kif, "手数----指手----\n   1 ７六歩(77)\n   2 封じ手\n", R::Paused},
                    ReadEnding{"Ki2TimeUp", read_ki2, "▲７六歩\n\nまで1手でTime-up\n", R::Paused},
                    ReadEnding{"CsaFoo", read_csa, "PI\n+\n+7776FU\n%FOO\n", R::Paused},
                    ReadEnding{"CsaError", read_csa, "PI\n+\n%ERROR\n", R::Error},
                    ReadEnding{"CsaChudan", read_csa, "PI\n+\n+7776FU\n%CHUDAN\n", R::Paused}),
    ending_label);

struct TerminalReadCase {
  std::string_view name;
  SpecialMoveKind black_kind;
  GameResult black_result;
  SpecialMoveKind white_kind;
  GameResult white_result;
};

class CsaTerminalRead : public testing::TestWithParam<TerminalReadCase> {};

// Each name with Black and then White to move.
TEST_P(CsaTerminalRead, GivesKindAndResultForEachSideToMove) {
  const TerminalReadCase& c = GetParam();
  const SpecialMove black = parse_csa_special(c.name, BLACK);
  EXPECT_EQ(black.kind, c.black_kind);
  EXPECT_EQ(black.result, c.black_result);
  const SpecialMove white = parse_csa_special(c.name, WHITE);
  EXPECT_EQ(white.kind, c.white_kind);
  EXPECT_EQ(white.result, c.white_result);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CsaTerminalRead,
    testing::Values(
        TerminalReadCase{"%TORYO", Resign, R::WhiteWin, Resign, R::BlackWin},
        TerminalReadCase{"%CHUDAN", Interrupt, R::Paused, Interrupt, R::Paused},
        TerminalReadCase{"%SENNICHITE", RepetitionDraw, R::DrawByRepetition, RepetitionDraw, R::DrawByRepetition},
        TerminalReadCase{"%TIME_UP", Timeout, R::WhiteWinByTimeout, Timeout, R::BlackWinByTimeout},
        // The side to move made the illegal move and loses.
        TerminalReadCase{"%ILLEGAL_MOVE", WinByIllegalMove, R::WhiteWinByIllegalMove, WinByIllegalMove, R::BlackWinByIllegalMove},
        // Black acted illegally: White wins whoever is to move; and the reverse.
        TerminalReadCase{"%+ILLEGAL_ACTION", WinByIllegalMove, R::WhiteWinByIllegalMove, LoseByIllegalMove, R::WhiteWinByIllegalMove},
        TerminalReadCase{"%-ILLEGAL_ACTION", LoseByIllegalMove, R::BlackWinByIllegalMove, WinByIllegalMove, R::BlackWinByIllegalMove},
        TerminalReadCase{"%JISHOGI", Impasse, R::DrawByImpasse, Impasse, R::DrawByImpasse},
        TerminalReadCase{"%KACHI", WinByDeclaration, R::BlackWinByDeclaration, WinByDeclaration, R::WhiteWinByDeclaration},
        TerminalReadCase{"%HIKIWAKE", Draw, R::DrawByImpasse, Draw, R::DrawByImpasse},
        TerminalReadCase{"%MAX_MOVES", MaxMoves, R::DrawByMaxPlies, MaxMoves, R::DrawByMaxPlies},
        TerminalReadCase{"%TSUMI", Mate, R::WhiteWin, Mate, R::BlackWin},
        TerminalReadCase{"%FUZUMI", NoMate, R::Paused, NoMate, R::Paused},
        TerminalReadCase{"%ERROR", SpecialMoveKind::unknown("ERROR"), R::Error, SpecialMoveKind::unknown("ERROR"), R::Error},
        TerminalReadCase{"%%KACHI", SpecialMoveKind::unknown("KACHI"), R::Paused, SpecialMoveKind::unknown("KACHI"), R::Paused}));

}  // namespace
}  // namespace tavlon
