/*
 * Checks the fixed 40-byte training rows that collect_psv_records makes from a record tree. Its
 * two flags choose the main line and the variations, and each selected move gives one row holding
 * the position before that move. Records are built from pairs of move and evaluation, and expected
 * positions are packed separately to be compared with the rows. A failure comes back as text that
 * gives the node or the reason a position does not fit.
 */
#include "training/psv_export.h"

#include <gtest/gtest.h>

#include "board/codecs/packed_sfen.h"
#include "support/positions.h"
#include "support/training_records.h"

namespace tavlon {
namespace {

using test::LineMove;

TEST(PsvExport, MainLineRows) {
  const Record record = test::record_of({{"7g7f", 50}, {"3c3d", -40}, {"2g2f", 32005}}, GameResult::BlackWin);
  const std::vector<PsvRow> rows = collect_psv_records(record, true, false).value();
  ASSERT_EQ(rows.size(), 3u);
  const std::array<uint8_t, 40> first = rows[0].bytes();
  const PositionBytes start = to_packed_sfen(Position()).value();
  EXPECT_TRUE(std::equal(start.begin(), start.end(), first.begin()));
  // The 8 bytes after the 32-byte position are little-endian: score 50 as 50, 0, then 7g7f as
  // 0x1E3B, then ply 1 as 1, 0.
  EXPECT_EQ(std::vector<uint8_t>(first.begin() + 32, first.end()), (std::vector<uint8_t>{50, 0, 0x3B, 0x1E, 1, 0, 0, 0}));
  Position after = Position();
  after.do_move(test_positions::legal_move(after, "7g7f"));
  EXPECT_EQ(rows[1].position, to_packed_sfen(after).value());
  EXPECT_EQ(rows[1].game_ply, 2);
  EXPECT_EQ(rows[1].score, -40);
  EXPECT_EQ(rows[2].score, 32005);
}

TEST(PsvExport, VariationsAndSelection) {
  // The main line has no evaluations, so selecting only variations succeeds while selecting the
  // main line fails at node 1.
  Record record = test::record_of({{"7g7f", std::nullopt}, {"3c3d", std::nullopt}});
  const std::vector<RecordNodeId> main = record.main_line_ids();
  test::add_line(record, main[0], {{"8c8d", 1}, {"2g2f", 2}});
  test::add_line(record, ROOT_RECORD_NODE, {{"2g2f", 3}});
  const std::vector<PsvRow> rows = collect_psv_records(record, false, true).value();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].score, 1);
  EXPECT_EQ(rows[0].game_ply, 2);
  EXPECT_EQ(rows[1].score, 2);
  EXPECT_EQ(rows[2].score, 3);
  EXPECT_EQ(rows[2].game_ply, 1);
  EXPECT_EQ(rows[0].game_result, 7);
  EXPECT_TRUE(collect_psv_records(record, false, false)->empty());
  EXPECT_EQ(collect_psv_records(record, true, false).error(), "to_psv: missing eval at node_id=1 (move=7g7f)");
}

TEST(PsvExport, IllegalMovesAreRefusedBeforeTheyAreMade) {
  const Record record = test::record_of({{"7g7f", 1}, {"7f7e", 2}});
  EXPECT_EQ(collect_psv_records(record, true, false).error(), "to_psv: illegal move at node_id=2 (move=7f7e)");
  // Not selected, still not made.
  EXPECT_EQ(collect_psv_records(record, false, true).error(), "to_psv: illegal move at node_id=2 (move=7f7e)");
  const Record crowded = test::record_of({{"5i5h", 1}}, std::nullopt, "4k4/9/9/9/9/9/9/9/4K4 b 19P 1");
  EXPECT_EQ(collect_psv_records(crowded, true, false).error(),
            "to_psv: position cannot be encoded in 32 bytes: 19 pawns where the standard set has 18");
}

}  // namespace
}  // namespace tavlon
