/*
 * Feeds KIF and KI2 text to the readers and compares each result with a compact text form of the
 * whole tree, or with the error message when reading fails. The table cases pass through a tree_of
 * overload, which leaves out the standard start position so that a row states only what the moves
 * built. Separate tests cover what a tree string cannot show: the start position a handicap or
 * diagram gives, and which nodes take a side allocation. The last tests turn to the writers, for
 * refused header values and for the exact layout of a short game.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/records/formats/kif/kif_test_records.h"
#include "records/formats/kif/ki2_reader.h"
#include "records/formats/kif/ki2_writer.h"
#include "records/formats/kif/kif_reader.h"
#include "records/formats/kif/kif_writer.h"

namespace tavlon {
namespace {

// test_kif::describe puts the start position on a line of its own before the tree. The line break
// belongs to this prefix, so cutting it off leaves a string that begins at the root's "(" or at
// its comment.
constexpr std::string_view START_SFEN_LINE = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1\n";

// Folds success and failure into one string, so a table row can expect either. The start line is
// cut only when it is the standard one; a reader that produced another start would leave it in the
// text and fail the comparison.
std::string tree_of(const std::expected<Record, KifError>& record) {
  if (!record) return record.error().message();
  std::string text = test_kif::describe(*record);
  return text.starts_with(START_SFEN_LINE) ? text.substr(START_SFEN_LINE.size()) : text;
}

std::string tree_of(const std::expected<Record, Ki2Error>& record) {
  if (!record) return record.error().message();
  std::string text = test_kif::describe(*record);
  return text.starts_with(START_SFEN_LINE) ? text.substr(START_SFEN_LINE.size()) : text;
}

// The views must point at storage that outlives test registration, which string literals do. The
// name becomes the test's suffix, so it has to be unique within its instantiation and keep to
// letters, digits and underscores.
struct KifReadCase {
  std::string_view name;
  std::string_view text;
  std::string_view tree;  // the tree below the root, or the error message
};

class KifReader : public testing::TestWithParam<KifReadCase> {};

TEST_P(KifReader, ReadsTree) { EXPECT_EQ(tree_of(record_from_kif(GetParam().text)), GetParam().tree); }


// In a tree string each node is followed by its children in parentheses, and each child by a
// space: "(7g7f(3c3d() ) 2g2f() )" is a root with two first moves, the first of them answered by
// 3c3d. A variation block joins the line read just before it, so 変化：6手 after 変化：3手 puts 7a6b
// beside the 8d8e of that block, not of the main line. A 消費時間 line ahead of the moves goes to the
// first move, and one after a move replaces its column time. The evaluation 40000 is held at
// 32767.
INSTANTIATE_TEST_SUITE_P(
    Cases, KifReader,
    testing::Values(
        KifReadCase{"empty", "先手：A\n手数----指手---------消費時間--\n", "()"},
        KifReadCase{"bom_and_cr", "\xEF\xBB\xBF\xEF\xBB\xBF手合割：平手\r1 ７六歩(77)\r\n2 ３四歩(33)\n", "(7g7f(3c3d() ) )"},
        KifReadCase{"time_column_and_consumed_time",
                 "手数----指手---------消費時間--\n消費時間 0:07\n1 ７六歩(77)\n2 ３四歩(33) ( 0:03/00:00:03)\n"
                 "消費時間 1:00\n",
                 "(7g7f@7000(3c3d@60000() ) )"},
        KifReadCase{"evaluations", "1 ７六歩(77)\n**評価値=123\n2 ３四歩(33)\n**評価値=40000\n3 ２六歩(27)\n**評価値= 5\n",
                 "(7g7f=123(3c3d=32767(2g2f() ) ) )"},
        KifReadCase{"terminal_then_result_then_blocks_after_the_end",
                 "1 ７六歩(77)\n2 ３四歩(33)\n3 投了\nまで2手で後手の勝ち\n\n変化：2手\n2 ８四歩(83)\n3 中断\nまで2手で中断\n\n"
                 "変化：1手\n1 ２六歩(27)\n",
                 "(7g7f(3c3d(#RESIGN() ) 8c8d(#INTERRUPT() ) ) 2g2f() )"},
        KifReadCase{"blocks_rebase_on_the_line_read_before", std::string_view(
                     "手数----指手---------消費時間--\n1 ７六歩(77)\n2 ３四歩(33)\n3 ２六歩(27)\n4 ８四歩(83)\n"
                     "5 ２五歩(26)\n6 ８五歩(84)\n\n変化：3手\n3 ６六歩(67)\n4 ８四歩(83)\n5 ６五歩(66)\n6 ８五歩(84)\n\n"
                     "変化：6手\n6 ６二銀(71)\n"),
                 "(7g7f(3c3d(2g2f(8c8d(2f2e(8d8e() ) ) ) 6g6f(8c8d(6f6e(8d8e() 7a6b() ) ) ) ) ) )"},
        KifReadCase{"block_out_of_range", "1 ７六歩(77)\n2 ３四歩(33)\n\n変化：4手\n4 ８四歩(83)\n",
                 "invalid KIF line: variation start out of range: 4"},
        KifReadCase{"huge_block_start", "1 ７六歩(77)\n\n変化：99999999999999999999手\n1 ２六歩(27)\n",
                 "invalid KIF line: variation start out of range: 18446744073709551615"},
        KifReadCase{"bookmarks_are_skipped", "1 ７六歩(77)\n&読み込み時表示\n2 ３四歩(33)\n", "(7g7f(3c3d() ) )"},
        KifReadCase{"broken_move_is_an_error", "1 ７六歩(77)\n2 ３四x(33)\n3 ２六歩(27)\n", "invalid KIF move: 2 ３四x(33)"},
        KifReadCase{"unknown_word_is_a_terminal", "1 ７六歩(77)\n2 封じ手\n", "(7g7f(#UNKNOWN封じ手() ) )"},
        KifReadCase{"same_on_first_move", "1 同　歩(77)\n", "invalid KIF move: 1 同　歩(77)"},
        KifReadCase{"illegal_third_move", "1 ７六歩(77)\n2 ３四歩(33)\n3 ７五歩(77)\n", "illegal move at index 2"},
        KifReadCase{"stray_line_after_moves", "1 ７六歩(77)\n#header\n", "invalid KIF line: #header"},
        KifReadCase{"unknown_handicap", "手合割：十一枚落ち\n1 ７六歩(77)\n", "invalid KIF line: 手合割：十一枚落ち"},
        KifReadCase{"second_game_is_ignored", "1 ７六歩(77)\nまで1手で中断\n開始日時：2024\n1 ２六歩(27)\n",
                 "(7g7f(#INTERRUPT() ) )"}),
    [](const auto& test) { return std::string(test.param.name); });

// Line breaks of every kind, byte-order marks, white space of other widths at the edges and
// inside the time column, and bytes that are no UTF-8, where the reader meets them.
INSTANTIATE_TEST_SUITE_P(
    LineForms, KifReader,
    testing::Values(
        KifReadCase{"crlf", "手数----指手---------消費時間--\r\n   1 ７六歩(77)   ( 0:01/00:00:01)\r\n"
                            "   2 ３四歩(33)   ( 0:02/00:00:02)\r\n",
                    "(7g7f@1000(3c3d@2000() ) )"},
        KifReadCase{"cr_without_a_final_break", "1 ７六歩(77)\r2 ３四歩(33)", "(7g7f(3c3d() ) )"},
        KifReadCase{"mixed_breaks", "1 ７六歩(77)\n\r\n2 ３四歩(33)\r\r3 ２六歩(27)", "(7g7f(3c3d(2g2f() ) ) )"},
        KifReadCase{"byte_order_mark_on_an_empty_first_line", "\xEF\xBB\xBF\r\n1 ７六歩(77)\r\n", "(7g7f() )"},
        KifReadCase{"ideographic_spaces_around_lines",
                    "\u3000先手：A\u3000\n\u3000 1 ７六歩(77)\u3000( 0:01/00:00:01)\u3000\n\t\u30002 ３四歩(33)\u2003\n",
                    "(7g7f@1000(3c3d() ) )"},
        KifReadCase{"comment_between_spaces", "1 ７六歩(77)\n*\u3000note\u3000\n", "(7g7f{note}() )"},
        KifReadCase{"fullwidth_ply_is_no_move_line", "1 ７六歩(77)\n２ ３四歩(33)\n", "invalid KIF line: ２ ３四歩(33)"},
        KifReadCase{"odd_time_columns",
                    "1 ７六歩(77)(\u30000:07\u3000/ 00:00:07)\n2 ３四歩(33)（ 0：05/00:00:05）\n3 ２六歩(27) ( x:yy/00:00:01)\n",
                    "(7g7f@7000(3c3d@5000(2g2f() ) ) )"},
        KifReadCase{"time_column_before_the_origin", "1 ７六歩( 0:01/00:00:01)(77)\n",
                    "invalid KIF move: 1 ７六歩( 0:01/00:00:01)(77)"},
        KifReadCase{"invalid_utf8_in_a_move_line", "1 ７六歩(77)\xff ( 0:01/00:00:01)\n2 ３四歩(33)\n", "(7g7f@1000(3c3d() ) )"},
        KifReadCase{"invalid_utf8_line", "1 ７六歩(77)\n\xff\xfe\n", "invalid KIF line: \xff\xfe"},
        KifReadCase{"broken_sequence_at_a_line_end", "1 ７六歩(77)\n*x\xe3\x80\n", "(7g7f{x\xe3\x80}() )"},
        KifReadCase{"block_with_crlf", "1 ７六歩(77)\r\n2 ３四歩(33)\r\n\r\n変化：2手\r\n2 ８四歩(83)\r\n",
                    "(7g7f(3c3d() 8c8d() ) )"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(KifReader, HandicapsAndDiagramsGiveTheStart) {
  // With a handicap White moves first, so ply 1 here is White's king going from 5a to 4b. Read
  // from the standard start with Black to move, the same line would be illegal.
  const auto seven = record_from_kif("手合割：左七枚落ち\n1 ４二玉(51)\n");
  // The assertion has to stop the test here, since the next line dereferences the result.
  ASSERT_TRUE(seven.has_value()) << seven.error().message();
  EXPECT_EQ(seven->init_position_sfen(), "2sgkg3/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1");
  // A diagram wins over 手合割, and an unknown name is no error when a diagram gives the start.
  const auto diagram = record_from_kif(
      "手合割：その他の何か\n後手の持駒：歩十一\n  ９ ８ ７ ６ ５ ４ ３ ２ １\n+---------------------------+\n"
      "| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\n|・|二\n|・|三\n|・|四\n|・|五\n|・|六\n|・|七\n|・|八\n"
      "| ・ ・ ・ ・ 王 ・ ・ ・ ・|九\n+---------------------------+\n先手の持駒：なし\n後手番\n");
  ASSERT_TRUE(diagram.has_value()) << diagram.error().message();
  // Rows two to eight give one cell each, and the cells left out count as empty. The hand 歩十一
  // becomes 11p, and the line 後手番 below the diagram gives the w.
  EXPECT_EQ(diagram->init_position_sfen(), "4k4/9/9/9/9/9/9/9/4K4 w 11p 1");
}

// Shares KifReadCase with the KIF suite, as name, input and expected tree mean the same for both
// formats.
class Ki2Reader : public testing::TestWithParam<KifReadCase> {};

// The error type of record_from_ki2 selects the Ki2Error overload of tree_of.
TEST_P(Ki2Reader, ReadsTree) { EXPECT_EQ(tree_of(record_from_ki2(GetParam().text)), GetParam().tree); }

// KI2 moves carry no ply numbers, so the layout decides where a move belongs. In
// blank_line_ends_a_block the empty line closes 変化：1手, and 8c8d continues the main line under 7g7f
// instead of following 2g2f. An illegal move in the main line is reported by its index from zero,
// so the third move is index 2, while the same move inside a variation is reported by its text.
// Lines marked * and ' join into one comment with a line break between them.
INSTANTIATE_TEST_SUITE_P(
    Cases, Ki2Reader,
    testing::Values(
        KifReadCase{"tokens_and_same", "▲２六歩 △８四歩 ▲２五歩 △８五歩 ▲２四歩\n△同　歩\n",
                 "(2g2f(8c8d(2f2e(8d8e(2e2d(2c2d() ) ) ) ) ) )"},
        KifReadCase{"comments_and_evaluations", "*root\n▲７六歩\n**評価値=-120\n*a\n'b\n△３四歩\n",
                 "{root}(7g7f{a\nb}=-120(3c3d() ) )"},
        KifReadCase{"variation_ends_with_its_result_line",
                 "▲７六歩△３四歩\n\nまで2手で中断\n\n変化：2手\n△８四歩\nまで2手で後手の勝ち\n\n変化：1手\n▲２六歩\n",
                 "(7g7f(3c3d(#INTERRUPT() ) 8c8d(#RESIGN() ) ) 2g2f() )"},
        KifReadCase{"blank_line_ends_a_block", "▲７六歩\n変化：1手\n▲２六歩\n\n△８四歩\n", "(7g7f(8c8d() ) 2g2f() )"},
        KifReadCase{"illegal_promotion", "▲７六歩△３四歩▲７五歩成\n", "illegal move at index 2"},
        KifReadCase{"illegal_promotion_in_a_variation", "▲７六歩△３四歩\n変化：3手\n▲７五歩成\n",
                 "invalid KI2 move: ▲７五歩成"},
        KifReadCase{"no_such_piece", "▲７六金\n", "invalid KI2 move: ▲７六金"},
        KifReadCase{"stray_header_line", "▲７六歩\n先手：A\n", "invalid KI2 move: 先手：A"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Ki2Reader, DiagramWrittenByTheWriterReadsBack) {
  // Two bare kings match no handicap, 18 pawns need a two-digit count, and White is to move. All
  // three have to survive the trip through text.
  Record record = *Record::create("4k4/9/9/9/9/9/9/9/4K4 w 18p 1");
  const auto text = record_to_ki2(record);
  ASSERT_TRUE(text.has_value());
  const auto again = record_from_ki2(*text);
  ASSERT_TRUE(again.has_value()) << again.error().message();
  EXPECT_EQ(again->init_position_sfen(), "4k4/9/9/9/9/9/9/9/4K4 w 18p 1");
}

// Times stay in the node; a comment or an evaluation takes a side allocation, and the lines
// that follow a terminal give it one only when they are its comment.
TEST(KifReader, OnlyCommentsAndEvaluationsTakeASideAllocation) {
  // The note and the evaluation belong to the move line above them. The block 変化：4手 hangs its
  // resignation beside 8c8d, so the third move ends up with two children.
  const auto record = record_from_kif(
      "   1 ７六歩(77)   ( 0:03/00:00:03)\n"
      "   2 ３四歩(33)   ( 0:05/00:00:05)\n"
      "*考慮中\n"
      "   3 ２六歩(27)   ( 0:01/00:00:04)\n"
      "**評価値=120\n"
      "   4 ８四歩(83)   ( 0:02/00:00:07)\n"
      "   5 中断         ( 0:00/00:00:04)\n"
      "まで4手で中断\n"
      "\n"
      "変化：4手\n"
      "   4 投了         ( 0:00/00:00:07)\n"
      "*負け\n");
  ASSERT_TRUE(record.has_value()) << record.error().message();
  // Holds the four moves in order, without the root and without the closing 中断.
  const std::vector<RecordNodeId> ids = record->main_line_ids();
  ASSERT_EQ(ids.size(), 4u);
  // One flag for each main-line move: the second has the comment, the third the evaluation, and
  // the first and fourth have nothing but times.
  const std::vector<bool> sides{false, true, true, false};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(record->node(ids[i]).has_side_annotation(), sides[i]) << i;
    EXPECT_TRUE(record->node(ids[i]).time().has_value()) << i;
  }
  EXPECT_EQ(record->node(ids[1]).comment(), "考慮中");
  EXPECT_EQ(record->node(ids[2]).engine_info()->eval->value, 120);
  // Reaches the terminal entry that main_line_ids leaves out. The result line まで4手で中断 after it
  // must not give it a comment.
  const RecordNode& interrupt = record->node(record->main_line_last());
  EXPECT_FALSE(interrupt.has_side_annotation());
  // The children of the third move are 8c8d and then the resignation from the variation block, so
  // back() is the resignation.
  const RecordNode& resign = record->node(record->node(ids[2]).children.back());
  ASSERT_NE(resign.special(), nullptr);
  EXPECT_EQ(resign.comment(), "負け");
}

TEST(KifWriter, RefusesHeaderValuesThatBreakTheLine) {
  Record record = *Record::create(std::nullopt);
  // Written as it stands, the part after the break would read back as a header line of its own and
  // turn the game into a lance handicap.
  record.metadata().set(RecordMetadataKey::WhitePlayer, "B\n手合割：香落ち");
  // The message names the key and not the value, which would bring the line break into the
  // message.
  EXPECT_EQ(record_to_kif(record).error().message(), "invalid KIF line: header value WHITE_PLAYER holds a line break");
  EXPECT_EQ(record_to_ki2(record).error().message(), "invalid KI2 line: header value WHITE_PLAYER holds a line break");
}

TEST(KifWriter, LayoutOfAShortGame) {
  Record record = *Record::create(std::nullopt);
  // The id is kept so that the resignation can hang below this move, while 2g2f becomes a second
  // child of the root.
  const RecordNodeId first = *record.add_child(ROOT_RECORD_NODE, *Move::from_usi("7g7f"), {});
  (void)record.add_child(ROOT_RECORD_NODE, *Move::from_usi("2g2f"), {});
  (void)record.add_child(first, SpecialMove{std::nullopt, SpecialKind::Resign, GameResult::BlackWin}, {});
  // The terminal takes ply 2, but the result line counts moves played and says まで1手. Nodes without
  // a time still get a full column of zeros. The variation follows after a blank line and starts
  // its numbering at the ply it replaces.
  EXPECT_EQ(record_to_kif(record).value(),
            "手合割：平手\n手数----指手---------消費時間--\n   1 ７六歩(77)   ( 0:00/00:00:00)\n"
            "   2 投了         ( 0:00/00:00:00)\nまで1手で先手の勝ち\n\n変化：1手\n   1 ２六歩(27)   ( 0:00/00:00:00)\n");
  // KI2 has no line for a terminal entry and no time column, so the ending survives only in the
  // result line.
  EXPECT_EQ(record_to_ki2(record).value(), "手合割：平手\n▲７六歩\n\nまで1手で先手の勝ち\n\n変化：1手\n▲２六歩\n");
}

}  // namespace
}  // namespace tavlon
