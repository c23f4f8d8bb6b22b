#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "records/formats/csa/csa_terminal.h"
#include "records/formats/jkf/jkf_record.h"
#include "records/formats/jkf/jkf_vocabulary.h"
#include "core/records/formats/record_samples.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

// A format's terminal names as its writer and its reader see them.
struct TerminalFormat {
  std::string_view label;
  std::function<std::optional<std::string>(const SpecialMove&, Color)> write;
  std::function<SpecialMove(std::string_view, Color)> read;
  // Every name the reader gives a meaning, and one it does not know.
  std::vector<std::string> names;
};

TerminalFormat csa_format() {
  return {"CSA",
          [](const SpecialMove& special, Color side) {
            auto line = csa_terminal_line(special, side);
            EXPECT_TRUE(line.has_value());
            return line.value_or(std::nullopt);
          },
          [](std::string_view line, Color side) { return parse_csa_special(line, side); },
          {"%TORYO", "%CHUDAN", "%SENNICHITE", "%TIME_UP", "%ILLEGAL_MOVE", "%+ILLEGAL_ACTION", "%-ILLEGAL_ACTION",
           "%JISHOGI", "%KACHI", "%HIKIWAKE", "%MAX_MOVES", "%TSUMI", "%FUZUMI", "%ERROR", "%OWN"}};
}

TerminalFormat jkf_format() {
  return {"JKF", [](const SpecialMove& special, Color side) { return jkf_special_name(special, side, false); },
          [](std::string_view name, Color side) { return jkf_special_from_name(name, side); },
          {"TORYO", "CHUDAN", "SENNICHITE", "TIME_UP", "ILLEGAL_MOVE", "+ILLEGAL_ACTION", "-ILLEGAL_ACTION", "JISHOGI",
           "KACHI", "HIKIWAKE", "MAX_MOVES", "TSUMI", "FUZUMI", "ERROR", "OWN"}};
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
  for (const char* name : {"mine", "toryo", "ERROR", ""}) kinds.push_back(SpecialMoveKind::unknown(name));
  return kinds;
}

bool decides_nothing(GameResult result) { return result == GameResult::Paused || result == GameResult::Invalid; }

class TerminalNames : public testing::TestWithParam<TerminalFormat> {};

// Every stored terminal is written under a name that reads back as its result (a record with no
// result takes its kind's name; an unknown name read back as no result keeps its name), or is
// left out exactly when no name of the format reads back as that result (with no result
// recorded, a kind without a name of its own is left out).
TEST_P(TerminalNames, WrittenTerminalsReadBackWithTheirResult) {
  const TerminalFormat& format = GetParam();
  for (const SpecialMoveKind& kind : every_special_kind()) {
    for (const GameResult result : RESULTS) {
      for (const Color side : {BLACK, WHITE}) {
        const SpecialMove stored{std::nullopt, kind, result};
        const std::string context = format_text("{} kind {} '{}' result {} side {}", format.label, member_name(kind.tag),
                                                kind.name, member_name(result), side == BLACK ? "black" : "white");
        if (const std::optional<std::string> name = format.write(stored, side)) {
          const GameResult read = format.read(*name, side).result;
          if (result == GameResult::Invalid) continue;
          if (result == GameResult::Paused && decides_nothing(read)) continue;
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

std::string format_label(const testing::TestParamInfo<TerminalFormat>& format) { return std::string(format.param.label); }

INSTANTIATE_TEST_SUITE_P(Formats, TerminalNames, testing::Values(csa_format(), jkf_format()), format_label);

struct WriteCase {
  SpecialMoveKind kind;
  GameResult result;
  Color side_to_move;
  std::optional<std::string_view> csa;
  std::optional<std::string_view> jkf;
};

class TerminalWriteChoice : public testing::TestWithParam<WriteCase> {};

TEST_P(TerminalWriteChoice, NamesTheStoredResult) {
  const WriteCase& c = GetParam();
  const SpecialMove special{std::nullopt, c.kind, c.result};
  const auto csa = csa_terminal_line(special, c.side_to_move);
  ASSERT_TRUE(csa.has_value());
  EXPECT_EQ(*csa, c.csa);
  EXPECT_EQ(jkf_special_name(special, c.side_to_move, false), c.jkf);
}

using enum SpecialKind;
using R = GameResult;
constexpr std::nullopt_t NO_TERMINAL = std::nullopt;
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalWriteChoice,
    testing::Values(
        // The side to move lost by its illegal move; or the named side acted illegally.
        WriteCase{WinByIllegalMove, R::BlackWinByIllegalMove, WHITE, "%ILLEGAL_MOVE", "ILLEGAL_MOVE"},
        WriteCase{WinByIllegalMove, R::WhiteWinByIllegalMove, BLACK, "%ILLEGAL_MOVE", "ILLEGAL_MOVE"},
        WriteCase{LoseByIllegalMove, R::BlackWinByIllegalMove, BLACK, "%-ILLEGAL_ACTION", "-ILLEGAL_ACTION"},
        WriteCase{WinByIllegalMove, R::WhiteWinByIllegalMove, WHITE, "%+ILLEGAL_ACTION", "+ILLEGAL_ACTION"},
        // Forfeits and try-rule wins have no name: never a declaration win.
        WriteCase{WinByDefault, R::BlackWinByForfeit, BLACK, NO_TERMINAL, NO_TERMINAL},
        WriteCase{LoseByDefault, R::WhiteWinByForfeit, BLACK, NO_TERMINAL, NO_TERMINAL},
        WriteCase{Try, R::WhiteWinByTryRule, WHITE, NO_TERMINAL, NO_TERMINAL},
        WriteCase{WinByDefault, R::Invalid, BLACK, NO_TERMINAL, NO_TERMINAL},
        WriteCase{WinByDeclaration, R::BlackWinByDeclaration, BLACK, "%KACHI", "KACHI"},
        WriteCase{WinByDeclaration, R::BlackWinByDeclaration, WHITE, NO_TERMINAL, NO_TERMINAL},
        // A resignation whose result names the side to move as winner would read back the other way.
        WriteCase{Resign, R::BlackWin, BLACK, NO_TERMINAL, NO_TERMINAL},
        WriteCase{Resign, R::BlackWin, WHITE, "%TORYO", "TORYO"},
        WriteCase{Resign, R::Invalid, WHITE, "%TORYO", "TORYO"},
        // Where the kind's own name reads back another result, the name that reads back this one.
        WriteCase{Resign, R::BlackWinByTimeout, WHITE, "%TIME_UP", "TIME_UP"},
        WriteCase{Draw, R::DrawByImpasse, BLACK, "%HIKIWAKE", "JISHOGI"},
        WriteCase{Draw, R::DrawByRepetition, BLACK, "%SENNICHITE", "HIKIWAKE"},
        WriteCase{NoMate, R::Paused, BLACK, "%FUZUMI", "FUZUMI"},
        WriteCase{NoMate, R::DrawByMaxPlies, BLACK, "%MAX_MOVES", "MAX_MOVES"},
        WriteCase{Interrupt, R::Error, BLACK, "%ERROR", "ERROR"},
        // An unknown name is kept while its result decides nothing.
        WriteCase{SpecialMoveKind::unknown("mine"), R::Paused, BLACK, "%mine", "MINE"},
        WriteCase{SpecialMoveKind::unknown("mine"), R::Invalid, BLACK, "%mine", "MINE"},
        WriteCase{SpecialMoveKind::unknown("%mine"), R::Paused, BLACK, "%mine", "%MINE"},
        WriteCase{SpecialMoveKind::unknown("toryo"), R::Paused, BLACK, "%toryo", "CHUDAN"},
        WriteCase{SpecialMoveKind::unknown("mine"), R::WhiteWin, BLACK, "%TORYO", "TORYO"}));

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
