// How KIF and KI2 texts end: result lines naming 上手/下手, illegal-move endings and the move
// that caused them, comments after the terminal, and the header and footer lines around the
// move table.
#include <gtest/gtest.h>

#include <string>

#include "board/position/position.h"
#include "core/records/formats/kif/kif_test_records.h"
#include "records/formats/kif/bod.h"
#include "records/formats/kif/ki2_reader.h"
#include "records/formats/kif/kif_reader.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

// The terminals' results in tree order.
void collect_results(const Record& record, RecordNodeId id, std::string& out) {
  const RecordNode& node = record.node(id);
  if (const SpecialMove* special = node.special()) out += format_text(" {}", member_name(special->result));
  for (const RecordNodeId child : node.children) collect_results(record, child, out);
}

// The tree below the root without times, then the terminals' results; or the error message.
template <class Error>
std::string read_as_text(const std::expected<Record, Error>& record) {
  if (!record) return record.error().message();
  std::string text = test_kif::describe(*record, test_kif::same_kind, false);
  text = text.substr(text.find('\n') + 1);
  collect_results(*record, ROOT_RECORD_NODE, text);
  return text;
}

enum class EndingFormat { Kif, Ki2 };

struct EndingCase {
  std::string_view name;
  EndingFormat format;
  std::string_view text;
  std::string_view read;  // read_as_text of the record, or the error message
};

std::string read_case(const EndingCase& c) {
  return c.format == EndingFormat::Kif ? read_as_text(record_from_kif(c.text)) : read_as_text(record_from_ki2(c.text));
}

class TextEndings : public testing::TestWithParam<EndingCase> {};

TEST_P(TextEndings, Read) { EXPECT_EQ(read_case(GetParam()), GetParam().read); }

// A game in which White's 8th move drops a second pawn on the 3rd file, as a server exports it.
#define SERVER_KIF_MOVES                                                                          \
  "開始日時：2024/05/01 10:00:00\n手合割：平手\n先手：black\n後手：white\n手数----指手---------消費時間--\n" \
  "   1 ２六歩(27)   ( 0:01/00:00:01)\n   2 ３四歩(33)   ( 0:01/00:00:01)\n"                      \
  "   3 ２五歩(26)   ( 0:01/00:00:02)\n   4 ４四歩(43)   ( 0:01/00:00:02)\n"                      \
  "   5 ２四歩(25)   ( 0:01/00:00:03)\n   6 同　歩(23)   ( 0:01/00:00:03)\n"                      \
  "   7 同　飛(28)   ( 0:01/00:00:04)\n"
#define SERVER_TREE "(2g2f(3c3d(2f2e(4c4d(2e2d(2c2d(2h2d("
#define SERVER_KI2_MOVES "▲２六歩 △３四歩 ▲２五歩 △４四歩 ▲２四歩 △同　歩\n▲同　飛 "

INSTANTIATE_TEST_SUITE_P(
    Cases, TextEndings,
    testing::Values(
        // Handicap games name the sides 下手 and 上手 in their result lines.
        EndingCase{"ki2_handicap_upper_wins", EndingFormat::Ki2,
                   "手合割：香落ち\n上手：A\n下手：B\n△３四歩 ▲７六歩 △４四歩\nまで3手で上手の勝ち\n",
                   "(3c3d(7g7f(4c4d(#RESIGN() ) ) ) ) WHITE_WIN"},
        EndingCase{"ki2_handicap_lower_wins", EndingFormat::Ki2, "手合割：香落ち\n△３四歩 ▲７六歩\nまで2手で下手の勝ち\n",
                   "(3c3d(7g7f(#RESIGN() ) ) ) BLACK_WIN"},
        EndingCase{"kif_handicap_upper_wins", EndingFormat::Kif, "手合割：角落ち\n1 ３四歩(33)\nまで1手で上手の勝ち\n",
                   "(3c3d(#RESIGN() ) ) WHITE_WIN"},
        EndingCase{"kif_handicap_timeout", EndingFormat::Kif, "手合割：角落ち\n1 ３四歩(33)\nまで1手で時間切れにより下手の勝ち\n",
                   "(3c3d(#TIMEOUT() ) ) BLACK_WIN_BY_TIMEOUT"},
        // 反則勝ち: the side to move wins; 反則負け: it loses; トライ: it wins by the try rule.
        EndingCase{"kif_win_by_illegal_move", EndingFormat::Kif, "1 ７六歩(77)\n2 反則勝ち\n",
                   "(7g7f(#WIN_BY_ILLEGAL_MOVE() ) ) WHITE_WIN_BY_ILLEGAL_MOVE"},
        EndingCase{"kif_lose_by_illegal_move", EndingFormat::Kif, "1 ７六歩(77)\n2 反則負け\n",
                   "(7g7f(#LOSE_BY_ILLEGAL_MOVE() ) ) BLACK_WIN_BY_ILLEGAL_MOVE"},
        EndingCase{"kif_try", EndingFormat::Kif, "1 ７六歩(77)\n2 トライ\n", "(7g7f(#TRY() ) ) WHITE_WIN_BY_TRY_RULE"},
        EndingCase{"kif_try_result_line", EndingFormat::Kif, "1 ７六歩(77)\nまで1手で先手のトライ\n",
                   "(7g7f(#TRY() ) ) BLACK_WIN_BY_TRY_RULE"},
        EndingCase{"ki2_try_result_line", EndingFormat::Ki2, "▲７六歩\nまで1手で後手のトライ\n",
                   "(7g7f(#TRY() ) ) WHITE_WIN_BY_TRY_RULE"},
        // The result line after トライ names its winner, usually the side whose move reached the
        // square; a line naming another ending leaves the side to move the winner.
        EndingCase{"kif_try_won_by_the_side_that_moved", EndingFormat::Kif,
                   "1 ７六歩(77)\n2 トライ\n*reached\nまで1手で先手のトライ\n",
                   "(7g7f(#TRY{reached}() ) ) BLACK_WIN_BY_TRY_RULE"},
        EndingCase{"kif_try_in_a_block_won_by_the_side_that_moved", EndingFormat::Kif,
                   "1 ７六歩(77)\n2 投了\n\n変化：1手\n1 ２六歩(27)\n2 トライ\nまで1手で下手のトライ\n",
                   "(7g7f(#RESIGN() ) 2g2f(#TRY() ) ) BLACK_WIN BLACK_WIN_BY_TRY_RULE"},
        EndingCase{"kif_try_result_line_of_another_ending", EndingFormat::Kif, "1 ７六歩(77)\n2 トライ\nまで1手で先手の勝ち\n",
                   "(7g7f(#TRY() ) ) WHITE_WIN_BY_TRY_RULE"},
        // A result line naming no ending known reads as a terminal of that name; comments and
        // blocks after any result line are read, those after a line that names nothing going to
        // the line's last move.
        EndingCase{"ki2_result_line_of_its_own_name", EndingFormat::Ki2,
                   "▲７六歩 △３四歩\nまで2手で封じ手\n*sealed\n\n変化：2手\n△８四歩\nまで2手で引き分け\n",
                   "(7g7f(3c3d(#UNKNOWN封じ手{sealed}() ) 8c8d(#UNKNOWN引き分け() ) ) ) PAUSED PAUSED"},
        EndingCase{"kif_result_line_of_its_own_name", EndingFormat::Kif,
                   "1 ７六歩(77)\n2 ３四歩(33)\nまで2手で封じ手\n*sealed\n\n変化：2手\n2 ８四歩(83)\n",
                   "(7g7f(3c3d(#UNKNOWN封じ手{sealed}() ) 8c8d() ) ) PAUSED"},
        EndingCase{"ki2_result_line_naming_nothing", EndingFormat::Ki2,
                   "▲７六歩 △３四歩\nまで2手\n*after\n\n変化：2手\n△８四歩\n", "(7g7f(3c3d{after}() 8c8d() ) )"},
        EndingCase{"kif_result_line_naming_nothing", EndingFormat::Kif,
                   "1 ７六歩(77)\n2 ３四歩(33)\nまで2手\n*after\n\n変化：2手\n2 ８四歩(83)\n",
                   "(7g7f(3c3d{after}() 8c8d() ) )"},
        EndingCase{"ki2_result_line_naming_nothing_before_a_move", EndingFormat::Ki2, "まで0手\n*start\n\n変化：1手\n▲２六歩\n",
                   "{start}(2g2f() )"},
        // A game lost by an illegal move keeps the moves before it; the refused move becomes
        // the first line of the terminal's comment and its maker loses.
        EndingCase{"server_kif_refused_move_then_win", EndingFormat::Kif,
                   SERVER_KIF_MOVES "   8 ３三歩打   ( 0:02/00:00:05)\n   9 反則勝ち   ( 0:00/00:00:04)\n",
                   SERVER_TREE "#LOSE_BY_ILLEGAL_MOVE{8 ３三歩打}() ) ) ) ) ) ) ) ) BLACK_WIN_BY_ILLEGAL_MOVE"},
        EndingCase{"server_kif_refused_move_then_loss", EndingFormat::Kif,
                   SERVER_KIF_MOVES "   8 ３三歩打   ( 0:02/00:00:05)\n   9 反則負け\nまで8手で先手の反則勝ち\n",
                   SERVER_TREE "#LOSE_BY_ILLEGAL_MOVE{8 ３三歩打}() ) ) ) ) ) ) ) ) BLACK_WIN_BY_ILLEGAL_MOVE"},
        EndingCase{"server_kif_black_refused_move", EndingFormat::Kif,
                   SERVER_KIF_MOVES "   8 ８四歩(83)\n   9 ７六歩打\n  10 反則勝ち\n*two pawns\n",
                   SERVER_TREE "8c8d(#LOSE_BY_ILLEGAL_MOVE{9 ７六歩打\ntwo pawns}() ) ) ) ) ) ) ) ) ) WHITE_WIN_BY_ILLEGAL_MOVE"},
        EndingCase{"server_kif_result_line_names_the_winner", EndingFormat::Kif,
                   SERVER_KIF_MOVES "   8 ３三歩打\n   9 反則勝ち\n*note\nまで8手で後手の反則勝ち\n",
                   SERVER_TREE "#WIN_BY_ILLEGAL_MOVE{8 ３三歩打\nnote}() ) ) ) ) ) ) ) ) WHITE_WIN_BY_ILLEGAL_MOVE"},
        EndingCase{"server_kif_refused_move_then_resign_fails", EndingFormat::Kif,
                   SERVER_KIF_MOVES "   8 ３三歩打\n   9 投了\n", "illegal move at index 7"},
        EndingCase{"server_kif_refused_move_then_comment_fails", EndingFormat::Kif,
                   SERVER_KIF_MOVES "   8 ３三歩打\n*x\n   9 反則勝ち\n", "illegal move at index 7"},
        EndingCase{"server_kif_refused_move_in_a_variation", EndingFormat::Kif,
                   "1 ７六歩(77)\n2 ３四歩(33)\n\n変化：2手\n2 ８四歩(83)\n3 ８四歩(83)\n4 反則負け\n",
                   "(7g7f(3c3d() 8c8d(#LOSE_BY_ILLEGAL_MOVE{3 ８四歩(83)}() ) ) ) WHITE_WIN_BY_ILLEGAL_MOVE"},
        EndingCase{"server_ki2_refused_move", EndingFormat::Ki2, SERVER_KI2_MOVES "△３三歩打\nまで7手で反則負け\n",
                   SERVER_TREE "#LOSE_BY_ILLEGAL_MOVE{△３三歩打}() ) ) ) ) ) ) ) ) BLACK_WIN_BY_ILLEGAL_MOVE"},
        EndingCase{"server_ki2_refused_move_named_winner", EndingFormat::Ki2,
                   SERVER_KI2_MOVES "△３三歩打\n\nまで7手で先手の反則勝ち\n*comment\n",
                   SERVER_TREE "#LOSE_BY_ILLEGAL_MOVE{△３三歩打\ncomment}() ) ) ) ) ) ) ) ) BLACK_WIN_BY_ILLEGAL_MOVE"},
        EndingCase{"server_ki2_refused_move_not_last_fails", EndingFormat::Ki2,
                   SERVER_KI2_MOVES "△３三歩打 ▲２三歩打\nまで7手で反則負け\n", "illegal move at index 7"},
        // An illegal move is reported as the Parts give it: by index on the main line, by its
        // line in a variation block.
        EndingCase{"kif_illegal_main_move", EndingFormat::Kif, "1 ７六歩(77)\n2 ３四歩(33)\n3 ７五歩(77)\n",
                   "illegal move at index 2"},
        EndingCase{"kif_illegal_variation_move", EndingFormat::Kif,
                   "1 ７六歩(77)\n2 ３四歩(33)\n3 ２六歩(27)\n\n変化：3手\n3 ７五歩(77)\n",
                   "invalid KIF move: 3 ７五歩(77)"},
        EndingCase{"ki2_illegal_main_move", EndingFormat::Ki2, "▲７六歩 △３四歩 ▲７五歩成\n", "illegal move at index 2"},
        EndingCase{"ki2_illegal_variation_move", EndingFormat::Ki2, "▲７六歩 △３四歩 ▲２六歩\n変化：3手\n▲７五歩成\n",
                   "invalid KI2 move: ▲７五歩成"},
        // Comments after the terminal belong to it, before or after the result line; the
        // variation blocks after them are still read.
        EndingCase{"kif_comment_under_resign_then_blocks", EndingFormat::Kif,
                   "1 ７六歩(77)\n2 ３四歩(33)\n3 投了\n*the end\n*second line\nまで2手で後手の勝ち\n'after\n\n"
                   "変化：2手\n2 ８四歩(83)\n3 投了\n*block end\n\n変化：1手\n1 ２六歩(27)\n",
                   "(7g7f(3c3d(#RESIGN{the end\nsecond line\nafter}() ) 8c8d(#RESIGN{block end}() ) ) 2g2f() ) "
                   "WHITE_WIN WHITE_WIN"},
        EndingCase{"ki2_comment_after_result_then_blocks", EndingFormat::Ki2,
                   "▲７六歩 △３四歩\nまで2手で後手の勝ち\n*the end\n\n変化：2手\n△８四歩\n",
                   "(7g7f(3c3d(#RESIGN{the end}() ) 8c8d() ) ) WHITE_WIN"},
        EndingCase{"ki2_comment_after_a_blocks_result", EndingFormat::Ki2,
                   "▲７六歩 △３四歩\nまで2手で後手の勝ち\n*the end\n\n変化：2手\n△８四歩\nまで2手で後手の勝ち\n"
                   "*block end\n\n変化：1手\n▲２六歩\n",
                   "(7g7f(3c3d(#RESIGN{the end}() ) 8c8d(#RESIGN{block end}() ) ) 2g2f() ) WHITE_WIN WHITE_WIN"},
        EndingCase{"kif_comment_after_a_blocks_result", EndingFormat::Kif,
                   "1 ７六歩(77)\n2 ３四歩(33)\n3 投了\n\n変化：2手\n2 ８四歩(83)\nまで2手で後手の勝ち\n*block end\n\n"
                   "変化：1手\n1 ２六歩(27)\n",
                   "(7g7f(3c3d(#RESIGN() ) 8c8d(#RESIGN{block end}() ) ) 2g2f() ) WHITE_WIN WHITE_WIN"},
        // The result lines the writers print for a forfeit and a mate read back as that result.
        EndingCase{"ki2_forfeit_result_lines", EndingFormat::Ki2,
                   "▲７六歩 △３四歩\nまで2手で後手の不戦勝\n\n変化：2手\n△８四歩\nまで2手で後手の不戦敗\n",
                   "(7g7f(3c3d(#WIN_BY_DEFAULT() ) 8c8d(#LOSE_BY_DEFAULT() ) ) ) WHITE_WIN_BY_FORFEIT "
                   "BLACK_WIN_BY_FORFEIT"},
        EndingCase{"ki2_mate_result_line", EndingFormat::Ki2, "▲７六歩\nまで1手で詰み\n", "(7g7f(#RESIGN() ) ) BLACK_WIN"},
        EndingCase{"kif_block_before_the_terminal_stays_second", EndingFormat::Kif,
                   "1 ７六歩(77)\n\n変化：2手\n2 ８四歩(83)\n\n2 ３四歩(33)\n3 投了\n",
                   "(7g7f(3c3d(#RESIGN() ) 8c8d() ) ) WHITE_WIN"},
        EndingCase{"kif_block_at_the_end_before_the_terminal", EndingFormat::Kif,
                   "1 ７六歩(77)\n\n変化：2手\n2 ８四歩(83)\n\n2 投了\n",
                   "(7g7f(#RESIGN() 8c8d() ) ) BLACK_WIN"},
        // 手数：N is a header line; 手数 followed by "-" starts the move table.
        EndingCase{"kif_move_count_header", EndingFormat::Kif,
                   "後手の持駒：なし\n  ９ ８ ７ ６ ５ ４ ３ ２ １\n+---------------------------+\n"
                   "| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|二\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|三\n"
                   "| ・ ・ ・ ・ ・ ・ ・ ・ ・|四\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\n"
                   "| ・ ・ ・ ・ ・ ・ ・ ・ ・|七\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|八\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|九\n"
                   "+---------------------------+\n先手の持駒：金二\n手数：3\n手数----指手---------消費時間--\n"
                   "   1 ５二金打\n   2 同　玉(51)\n   3 ５三金打\n   4 詰み\nまで3手で詰み\n",
                   "(G*5b(5a5b(G*5c(#RESIGN() ) ) ) ) BLACK_WIN"},
        EndingCase{"ki2_move_count_header", EndingFormat::Ki2, "手数:3\n▲７六歩\n", "(7g7f() )"}),
    [](const auto& test) { return std::string(test.param.name); });

// A game started from a diagram of move k, as editors write it, numbers its first move k + 1, and
// its variation blocks count from there too.
TEST(TextEndings, MovesNumberedOnFromADiagram) {
  const Position position = *Position::from_sfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 11");
  const std::string text = to_bod(position) + "\n手数----指手---------消費時間--\n  11 ３四歩(33)\n  12 ２六歩(27)\n"
                                               "  13 ８四歩(83)\n\n変化：12手\n  12 ７八銀(79)\n\n変化：11手\n  11 ８四歩(83)\n";
  EXPECT_EQ(read_as_text(record_from_kif(text)), "(3c3d(2g2f(8c8d() ) 7i7h() ) 8c8d() )");
  EXPECT_EQ(read_as_text(record_from_kif(text + "\n変化：10手\n  10 ８四歩(83)\n")),
            "invalid KIF line: variation start out of range: 10");
  // A terminal line numbers the line as a move does.
  const std::string ended = to_bod(position) + "\n  11 中断\n\n変化：11手\n  11 ８四歩(83)\n";
  EXPECT_EQ(read_as_text(record_from_kif(ended)), "(#INTERRUPT() 8c8d() ) PAUSED");
}

// A diagram whose board is empty is still the position when a hand holds a piece, as in a
// problem of dropped pieces, and when nothing is in either hand.
TEST(TextEndings, EmptyBoardDiagramIsItsPosition) {
  const std::string empty_board = to_bod(*Position::from_sfen("9/9/9/9/9/9/9/9/9 b - 1"));
  std::string with_hand = empty_board;
  with_hand.replace(with_hand.find("先手の持駒：なし"), std::string_view("先手の持駒：なし").size(), "先手の持駒：金二");
  ASSERT_TRUE(record_from_kif(with_hand).has_value());
  EXPECT_EQ(record_from_kif(with_hand)->init_position_sfen(), "9/9/9/9/9/9/9/9/9 b 2G 1");
  EXPECT_EQ(record_from_ki2(with_hand)->init_position_sfen(), "9/9/9/9/9/9/9/9/9 b 2G 1");
  EXPECT_EQ(record_from_kif(empty_board)->init_position_sfen(), "9/9/9/9/9/9/9/9/9 b - 1");
}

TEST(TextEndings, MoveCountIsKeptInTheMetadata) {
  const auto kif = record_from_kif("手数：3\n手数----指手---------消費時間--\n1 ７六歩(77)\n");
  ASSERT_TRUE(kif.has_value()) << kif.error().message();
  EXPECT_EQ(kif->metadata().attributes.at("手数"), "3");
  const auto ki2 = record_from_ki2("手数：3\n▲７六歩\n");
  ASSERT_TRUE(ki2.has_value()) << ki2.error().message();
  EXPECT_EQ(ki2->metadata().attributes.at("手数"), "3");
}

// The diagram with the footer that names its last move reads as the position, in both formats.
TEST(TextEndings, DiagramWithItsFooterReadsAsItsPosition) {
  Position position = *Position::from_sfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  position.do_move(position.move32_from_move(*Move::from_usi("7g7f")));
  const std::optional<std::string> bod = to_bod_with_last_move(position);
  ASSERT_TRUE(bod.has_value());
  ASSERT_NE(bod->find("手数＝1"), std::string::npos);
  for (const std::string& text : {*bod, *bod + "\n"}) {
    const auto kif = record_from_kif(text);
    ASSERT_TRUE(kif.has_value()) << kif.error().message();
    EXPECT_EQ(kif->init_position_sfen(), "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 1");
    EXPECT_EQ(kif->move_count(), 0U);
    const auto ki2 = record_from_ki2(text);
    ASSERT_TRUE(ki2.has_value()) << ki2.error().message();
    EXPECT_EQ(ki2->init_position_sfen(), kif->init_position_sfen());
  }
}

}  // namespace
}  // namespace tavlon
