#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "board/movegen/legal.h"
#include "records/formats/kif/ki2_move.h"
#include "records/formats/kif/ki2_reader.h"
#include "records/formats/kif/ki2_writer.h"
#include "records/formats/kif/kif_reader.h"
#include "records/formats/kif/kif_writer.h"
#include "records/replay.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

constexpr std::string_view OPENING[] = {"7g7f", "3c3d", "2g2f"};

// The opening's first `plies` moves, then a terminal entry.
Record game_ending(std::size_t plies, SpecialMoveKind kind, GameResult result, NodeAnnotation terminal = {}) {
  Record record = *Record::create(std::nullopt);
  RecordNodeId tip = ROOT_RECORD_NODE;
  for (std::size_t i = 0; i < plies; ++i) tip = *record.add_child(tip, *Move::from_usi(OPENING[i]), {});
  (void)record.add_child(tip, SpecialMove{std::nullopt, std::move(kind), result}, std::move(terminal));
  return record;
}

// The lines of a text from its first line that starts with `from`.
std::vector<std::string> lines_from(const std::string& text, std::string_view from) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    if (!lines.empty() || line.starts_with(from)) lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

struct KifTerminalCase {
  const char* name;
  std::size_t plies;
  SpecialKind kind;
  GameResult result;
  // The KIF terminal word (empty when KIF leaves the terminal out), and the result line both
  // formats write; KIF's names what its word reads back as, when that differs.
  std::string word;
  std::string result_line;
  std::string kif_result_line = {};
};

class TerminalWriting : public testing::TestWithParam<KifTerminalCase> {};

// The side a line names is the stored winner's, whoever is to move at the end.
TEST_P(TerminalWriting, NamesTheStoredWinner) {
  const KifTerminalCase& c = GetParam();
  const Record record = game_ending(c.plies, c.kind, c.result);
  const std::string kif = record_to_kif(record).value();
  if (c.word.empty()) {
    // No KIF terminal word reads back with this result: the terminal is left out.
    EXPECT_EQ(lines_from(kif, "まで"), std::vector<std::string>{}) << kif;
  } else {
    EXPECT_EQ(lines_from(kif, format_text("{:4} {}", c.plies + 1, c.word)).size(), 2u) << kif;
    EXPECT_EQ(lines_from(kif, "まで"), std::vector<std::string>{c.kif_result_line.empty() ? c.result_line : c.kif_result_line})
        << kif;
    EXPECT_EQ(record_to_kif(record_from_kif(kif).value()), kif);
  }
  EXPECT_EQ(lines_from(record_to_ki2(record).value(), "まで"), std::vector<std::string>{c.result_line});
}

using enum SpecialKind;
using enum GameResult;

INSTANTIATE_TEST_SUITE_P(
    KifWriter, TerminalWriting,
    testing::Values(
        KifTerminalCase{"forfeit_won_by_the_side_not_to_move", 2, WinByDefault, WhiteWinByForfeit, "不戦敗", "まで2手で後手の不戦勝",
                        "まで2手で先手の不戦敗"},
        KifTerminalCase{"forfeit_won_by_the_side_to_move", 2, WinByDefault, BlackWinByForfeit, "不戦勝", "まで2手で先手の不戦勝"},
        KifTerminalCase{"forfeit_lost_by_the_side_to_move", 2, LoseByDefault, WhiteWinByForfeit, "不戦敗", "まで2手で先手の不戦敗"},
        KifTerminalCase{"forfeit_lost_by_the_side_not_to_move", 1, LoseByDefault, BlackWinByForfeit, "不戦敗", "まで1手で後手の不戦敗"},
        // A result no word of the kind reads back as is written with a kind that does.
        KifTerminalCase{"forfeit_without_a_winner", 2, WinByDefault, Paused, "中断", "まで2手で中断"},
        KifTerminalCase{"draw_by_impasse_stored_as_a_draw", 2, Draw, DrawByImpasse, "持将棋", "まで2手で持将棋"},
        // The KIF word トライ names the side to move unless the result line after it names the other.
        KifTerminalCase{"try_by_the_side_that_moved", 1, Try, BlackWinByTryRule, "トライ", "まで1手で先手のトライ"},
        KifTerminalCase{"try_by_the_side_to_move", 2, Try, BlackWinByTryRule, "トライ", "まで2手で先手のトライ"},
        KifTerminalCase{"try_without_a_winner", 1, Try, Paused, "中断", "まで1手で中断"},
        KifTerminalCase{"illegal_move_won_by_the_side_not_to_move", 2, WinByIllegalMove, WhiteWinByIllegalMove, "反則負け",
                     "まで2手で先手の反則負け"},
        KifTerminalCase{"illegal_move_won_by_the_side_to_move", 2, LoseByIllegalMove, BlackWinByIllegalMove, "反則勝ち",
                     "まで2手で先手の反則勝ち"},
        KifTerminalCase{"illegal_move_lost_by_the_side_to_move", 3, LoseByIllegalMove, BlackWinByIllegalMove, "反則負け",
                     "まで3手で後手の反則負け"},
        KifTerminalCase{"illegal_move_won_by_white_to_move", 3, WinByIllegalMove, WhiteWinByIllegalMove, "反則勝ち",
                     "まで3手で後手の反則勝ち"},
        KifTerminalCase{"illegal_move_without_a_winner", 2, WinByIllegalMove, Paused, "中断", "まで2手で中断"},
        KifTerminalCase{"resignation", 2, Resign, WhiteWin, "投了", "まで2手で後手の勝ち"}),
    [](const auto& test) { return std::string(test.param.name); });

// The readers of today already read an illegal move's and a forfeit's winner back from what is
// written (KI2 has only its result line, which names no forfeit).
TEST(KifWriter, IllegalMoveAndForfeitResultsReadBack) {
  for (const auto& [kind, result, plies] : {std::tuple{WinByIllegalMove, WhiteWinByIllegalMove, 2},
                                            std::tuple{LoseByIllegalMove, WhiteWinByIllegalMove, 3},
                                            std::tuple{LoseByIllegalMove, BlackWinByIllegalMove, 2},
                                            std::tuple{WinByIllegalMove, BlackWinByIllegalMove, 1},
                                            std::tuple{WinByDefault, WhiteWinByForfeit, 2},
                                            std::tuple{LoseByDefault, BlackWinByForfeit, 1}}) {
    const Record record = game_ending(static_cast<std::size_t>(plies), kind, result);
    const std::string kif = record_to_kif(record).value();
    EXPECT_EQ(record_from_kif(kif).value().result(), result) << kif;
    if (kind == WinByDefault || kind == LoseByDefault) continue;
    const std::string ki2 = record_to_ki2(record).value();
    EXPECT_EQ(record_from_ki2(ki2).value().result(), result) << ki2;
  }
}

// A terminal the format cannot name is written as an interrupted game where variations stand
// beside it, so that none of them comes back as the line it ended; alone it is left out.
TEST(KifWriter, UnnamedTerminalBesideVariationsIsAnInterruption) {
  // KIF has no word for a resignation won by the side to move; KI2 no line for an ERROR result.
  for (const auto& [kind, result, kif] : {std::tuple{Resign, BlackWin, true}, std::tuple{Interrupt, Error, false}}) {
    SCOPED_TRACE(member_name(result));
    Record record = game_ending(2, kind, result);
    const RecordNodeId second = record.main_line_ids()[1];
    const std::string alone = kif ? record_to_kif(record).value() : record_to_ki2(record).value();
    EXPECT_EQ(alone.find("まで"), std::string::npos) << alone;
    (void)record.add_child(second, *Move::from_usi("2g2f"), {});
    (void)record.add_child(second, SpecialMove{std::nullopt, kind, result}, {});
    const std::string text = kif ? record_to_kif(record).value() : record_to_ki2(record).value();
    const Record again = kif ? record_from_kif(text).value() : record_from_ki2(text).value();
    const ChildList& children = again.node(again.main_line_ids()[1]).children;
    ASSERT_EQ(children.size(), 3u) << text;
    EXPECT_EQ(again.node(children[0]).special()->kind.tag, Interrupt);
    EXPECT_EQ(again.node(children[1]).move()->to_usi(), "2g2f");
    EXPECT_EQ(again.node(children[2]).special()->kind.tag, Interrupt);
    EXPECT_EQ(again.result(), Paused);
    EXPECT_EQ(kif ? record_to_kif(again).value() : record_to_ki2(again).value(), text);
  }
}

struct KifUnknownNameCase {
  std::string_view name;
  // What each format writes for the terminal with a PAUSED result: its own name where it reads
  // back as itself, else 中断; with no result recorded, the name or nothing.
  std::string_view kif_word;
  std::string_view ki2_line;
};

class UnknownTerminalName : public testing::TestWithParam<KifUnknownNameCase> {};

TEST_P(UnknownTerminalName, IsWrittenOnlyWhereItReadsBack) {
  const KifUnknownNameCase& c = GetParam();
  const SpecialMoveKind kind = SpecialMoveKind::unknown(std::string(c.name));
  const std::string kif = record_to_kif(game_ending(2, kind, Paused)).value();
  EXPECT_EQ(lines_from(kif, "   3").front(), format_text("   3 {} ( 0:00/00:00:00)", pad_display_width(c.kif_word))) << kif;
  const std::string ki2 = record_to_ki2(game_ending(2, kind, Paused)).value();
  EXPECT_EQ(lines_from(ki2, "まで"), std::vector<std::string>{format_text("まで2手で{}", c.ki2_line)});
  for (const std::string& text : {kif, ki2}) {
    const Record again = text == kif ? record_from_kif(text).value() : record_from_ki2(text).value();
    const SpecialMove& read = *again.node(again.main_line_last()).special();
    EXPECT_EQ(read.result, Paused) << text;
    EXPECT_EQ(text == kif ? record_to_kif(again).value() : record_to_ki2(again).value(), text);
  }
  EXPECT_EQ(lines_from(record_to_kif(game_ending(2, kind, Invalid)).value(), "   3").empty(), c.kif_word != c.name);
  EXPECT_EQ(lines_from(record_to_ki2(game_ending(2, kind, Invalid)).value(), "まで").empty(), c.ki2_line != c.name);
}

INSTANTIATE_TEST_SUITE_P(
    KifWriter, UnknownTerminalName,
    testing::Values(KifUnknownNameCase{"封じ手", "封じ手", "封じ手"}, KifUnknownNameCase{"", "中断", "中断"},
                    KifUnknownNameCase{"  ", "中断", "中断"}, KifUnknownNameCase{"a b", "中断", "a b"},
                    KifUnknownNameCase{" a", "中断", "中断"}, KifUnknownNameCase{"a\nb", "中断", "中断"},
                    KifUnknownNameCase{"a\rb", "中断", "中断"}, KifUnknownNameCase{"７六歩(77)", "中断", "７六歩(77)"},
                    KifUnknownNameCase{"同　歩", "中断", "同　歩"}, KifUnknownNameCase{"投了", "中断", "投了"},
                    KifUnknownNameCase{"中断x", "中断x", "中断"}, KifUnknownNameCase{"先手の勝ち", "先手の勝ち", "中断"},
                    KifUnknownNameCase{"消費時間", "中断", "消費時間"}, KifUnknownNameCase{"x(1)", "中断", "x(1)"},
                    KifUnknownNameCase{"*x", "*x", "*x"}));

TEST(KifWriter, TerminalCommentFollowsItsTerminalLine) {
  NodeAnnotation note;
  note.comment = "時間切れ\n封じ手";
  Record record = game_ending(2, Resign, WhiteWin, note);
  const RecordNodeId branch = *record.add_child(record.node(ROOT_RECORD_NODE).children.front(), *Move::from_usi("8c8d"), {});
  (void)record.add_child(branch, SpecialMove{std::nullopt, Interrupt, Paused}, NodeAnnotation(note));
  EXPECT_EQ(lines_from(record_to_kif(record).value(), "   3 投了"),
            (std::vector<std::string>{"   3 投了         ( 0:00/00:00:00)", "*時間切れ", "*封じ手", "まで2手で後手の勝ち", "",
                                      "変化：2手", "   2 ８四歩(83)   ( 0:00/00:00:00)",
                                      "   3 中断         ( 0:00/00:00:00)", "*時間切れ", "*封じ手", "まで2手で中断"}));
  EXPECT_EQ(lines_from(record_to_ki2(record).value(), "▲７六歩"),
            (std::vector<std::string>{"▲７六歩    △３四歩", "", "まで2手で後手の勝ち", "*時間切れ", "*封じ手", "",
                                      "変化：2手", "△８四歩", "まで2手で中断", "*時間切れ", "*封じ手"}));
}

TEST(KifWriter, RefusesCustomKeysTheReadersWouldMisread) {
  for (const std::string_view key : {"1手目", "５五", "９筋", "▲先手", "△", "☗", "☖", "▼", "▽", "*注", "変化", "変化1",
                                     "まで", "同", "先手の持駒", "上手の持駒", "手数----指手", "手数＝3", "手数3", " *注"}) {
    SCOPED_TRACE(key);
    Record record = *Record::create(std::nullopt);
    record.metadata().set_attribute(std::string(key), "x");
    const std::string problem =
        format_text("custom key {} would read back as a move, comment, diagram or section line", key);
    EXPECT_EQ(record_to_kif(record).error().message(), "invalid KIF line: " + problem);
    EXPECT_EQ(record_to_ki2(record).error().message(), "invalid KI2 line: " + problem);
  }
}

// Three horses in a row, more than a game holds: no words name the middle one moving up alone.
constexpr std::string_view THREE_HORSES = "8k/9/9/5+b+b+b1/9/9/9/8K/9 b - 1";

struct UnnamedMoveCase {
  const char* name;
  std::vector<std::string_view> main_line;
  // A variation from the main line's node at this index (-1 for none), and its moves.
  int variation_from;
  std::vector<std::string_view> variation;
  std::string message;
};

class Ki2WriterUnnamedMove : public testing::TestWithParam<UnnamedMoveCase> {};

// A move no KI2 words name alone is refused, where KIF, which writes its origin, writes it.
TEST_P(Ki2WriterUnnamedMove, IsRefusedByName) {
  const UnnamedMoveCase& c = GetParam();
  Record record = *Record::create(std::string(THREE_HORSES));
  RecordNodeId tip = ROOT_RECORD_NODE;
  for (const std::string_view usi : c.main_line) tip = *record.add_child(tip, *Move::from_usi(usi), {});
  if (c.variation_from >= 0) {
    tip = record.main_line_ids()[static_cast<std::size_t>(c.variation_from)];
    for (const std::string_view usi : c.variation) tip = *record.add_child(tip, *Move::from_usi(usi), {});
  }
  const auto ki2 = record_to_ki2(record);
  ASSERT_FALSE(ki2.has_value()) << *ki2;
  EXPECT_EQ(ki2.error().message(), c.message);
  const auto kif = record_to_kif(record);
  ASSERT_TRUE(kif.has_value()) << kif.error().message();
  EXPECT_EQ(record_to_kif(record_from_kif(*kif).value()), kif);
}

INSTANTIATE_TEST_SUITE_P(
    Records, Ki2WriterUnnamedMove,
    testing::Values(
        UnnamedMoveCase{"main_line", {"1h1i", "3d3e"}, -1, {},
                        "invalid KI2 move: no relative words single out move 3d3e at index 1"},
        UnnamedMoveCase{"variation", {"1h1i", "4d4e"}, 0, {"3d3e", "1i1h"},
                        "invalid KI2 move: no relative words single out variation move 3d3e at ply 2"}),
    [](const testing::TestParamInfo<UnnamedMoveCase>& c) { return std::string(c.param.name); });

TEST(KifWriter, WritesCustomKeysThatReadBackAsHeaderLines) {
  for (const std::string_view key : {"戦型", "棋譜ID", "先手省略名", "変わり", "手数"}) {
    SCOPED_TRACE(key);
    Record record = *Record::create(std::nullopt);
    record.metadata().set_attribute(std::string(key), "x");
    const auto again = record_from_kif(record_to_kif(record).value());
    ASSERT_TRUE(again.has_value()) << again.error().message();
    EXPECT_EQ(again->metadata().attributes.at(std::string(key)), "x");
    const auto ki2 = record_from_ki2(record_to_ki2(record).value());
    ASSERT_TRUE(ki2.has_value()) << ki2.error().message();
    EXPECT_EQ(ki2->metadata().attributes.at(std::string(key)), "x");
  }
}

}  // namespace
}  // namespace tavlon

namespace tavlon {
namespace {

// A random game of `plies` moves in which the move after every rebuild of the walk's state stack
// takes the piece that just moved, so that KI2 writes it as 同.
std::vector<Move32> game_with_recaptures_after_rebuilds(std::size_t plies, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  Position position;
  std::vector<Move32> moves;
  const auto play = [&](Move32 move) {
    moves.push_back(move);
    position.do_move(move);
  };
  while (moves.size() < plies) {
    if (moves.size() % STATE_STACK_REBUILD_INTERVAL == STATE_STACK_REBUILD_INTERVAL - 1) {
      // A move onto a square the other side can then take on.
      bool found = false;
      for (const Move move : generate_all_legal_moves(position)) {
        const Move32 first = position.move32_from_move(move);
        position.do_move(first);
        for (const Move reply : generate_all_legal_moves(position)) {
          if (reply.to() != first.to()) continue;
          const Move32 second = position.move32_from_move(reply);
          position.undo_move().value();
          play(first);
          play(second);
          found = true;
          break;
        }
        if (found) break;
        position.undo_move().value();
      }
      if (!found) break;
      continue;
    }
    const MoveList legal = generate_all_legal_moves(position);
    if (legal.empty()) break;
    play(position.move32_from_move(legal[rng() % legal.size()]));
  }
  return moves;
}

TEST(TextWriters, LongGamesReadTheSameWhereverTheStateStackIsRebuilt) {
  // The first seed whose game is not over early.
  std::vector<Move32> moves;
  for (std::uint64_t seed = 0; moves.size() < 450 && seed < 100; ++seed) {
    moves = game_with_recaptures_after_rebuilds(450, seed);
  }
  ASSERT_EQ(moves.size(), 450u);
  Record record = *Record::create(std::nullopt);
  RecordNodeId tip = ROOT_RECORD_NODE;
  for (const Move32 move : moves) tip = *record.add_child(tip, move.move(), {});

  // Each move as written from a replay that keeps every state.
  std::vector<std::string> ki2_moves;
  std::vector<std::string> kif_lines;
  Position position;
  std::optional<Square> previous;
  for (const Move32 move : moves) {
    ki2_moves.push_back(*move_to_ki2(position, move));
    kif_lines.push_back(kif_move_line(kif_lines.size() + 1, kif_move_text(position, move, previous), 0, 0, false));
    previous = move.to();
    position.do_move(move);
  }
  for (std::size_t ply = STATE_STACK_REBUILD_INTERVAL; ply < moves.size(); ply += STATE_STACK_REBUILD_INTERVAL) {
    ASSERT_NE(ki2_moves[ply].find("同"), std::string::npos) << ki2_moves[ply];
  }

  // Each move starts at its side's mark; padding spaces end those that need it.
  std::vector<std::string> written_ki2;
  for (const std::string& line : lines_from(*record_to_ki2(record), "▲")) {
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t end = std::min({line.find("▲", at + 1), line.find("△", at + 1), line.size()});
      written_ki2.push_back(line.substr(at, line.find_last_not_of(' ', end - 1) + 1 - at));
      at = end;
    }
  }
  EXPECT_EQ(written_ki2, ki2_moves);
  std::vector<std::string> written_kif = lines_from(*record_to_kif(record), "   1 ");
  written_kif.resize(std::min(written_kif.size(), moves.size()));
  EXPECT_EQ(written_kif, kif_lines);
}

}  // namespace
}  // namespace tavlon
