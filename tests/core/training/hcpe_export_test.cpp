#include "training/hcpe_export.h"

#include <gtest/gtest.h>

#include "board/codecs/apery_move.h"
#include "board/codecs/huffman_coded_pos.h"
#include "support/positions.h"
#include "support/training_records.h"

namespace tavlon {
namespace {

struct Outcome {
  GameResult result;
  std::optional<uint8_t> code;
};

class HcpeOutcome : public testing::TestWithParam<Outcome> {};

TEST_P(HcpeOutcome, GivesTheRowsCodeOrNone) {
  EXPECT_EQ(hcpe_outcome_code(GetParam().result), GetParam().code);
  const Record record = test::record_of({{"7g7f", 1}}, GetParam().result);
  const auto rows = collect_hcpe_rows(record);
  ASSERT_EQ(rows.has_value(), GetParam().code.has_value());
  if (rows) {
    EXPECT_EQ(rows->at(0).game_result, GetParam().code);
  }
}

using enum GameResult;
INSTANTIATE_TEST_SUITE_P(
    Results, HcpeOutcome,
    testing::Values(Outcome{BlackWin, 1}, Outcome{WhiteWin, 2}, Outcome{DrawByRepetition, 0}, Outcome{Error, std::nullopt},
                    Outcome{BlackWinByDeclaration, 1}, Outcome{WhiteWinByDeclaration, 2}, Outcome{DrawByMaxPlies, 0},
                    Outcome{Invalid, std::nullopt}, Outcome{BlackWinByForfeit, 1}, Outcome{WhiteWinByForfeit, 2},
                    Outcome{DrawByImpasse, 0}, Outcome{Paused, std::nullopt}, Outcome{BlackWinByIllegalMove, 1},
                    Outcome{WhiteWinByIllegalMove, 2}, Outcome{BlackWinByTimeout, 1}, Outcome{WhiteWinByTimeout, 2},
                    Outcome{BlackWinByTryRule, 1}, Outcome{WhiteWinByTryRule, 2}));

// Each row against the position replayed by hand: its encoding, the evaluation turned to the side
// to move and kept within ±32767, the move in Apery's form; variations give no rows.
TEST(HcpeExport, MainLineRowsFromThePositionBeforeEachMove) {
  const std::vector<test::LineMove> line{{"7g7f", 50}, {"3c3d", -32768}, {"2g2f", std::nullopt}, {"8c8d", 32767}};
  Record record = test::record_of(line, WhiteWinByTimeout);
  test::add_line(record, ROOT_RECORD_NODE, {{"2g2f", 3}});
  const std::vector<HcpeRow> rows = collect_hcpe_rows(record).value();
  ASSERT_EQ(rows.size(), 4u);
  const std::array<int16_t, 4> evals{50, 32767, 0, -32767};
  Position position;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Move32 move = test_positions::legal_move(position, line[i].usi);
    EXPECT_EQ(rows[i].position, to_hcp(position).value()) << i;
    EXPECT_EQ(rows[i].eval, evals[i]) << i;
    EXPECT_EQ(rows[i].best_move, to_apery(move.move())) << i;
    EXPECT_EQ(rows[i].game_result, 2) << i;
    position.do_move(move);
  }
}

struct Refusal {
  Record record;
  std::string message;
};

class HcpeExportRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(HcpeExportRefuses, WithWhy) { EXPECT_EQ(collect_hcpe_rows(GetParam().record).error(), GetParam().message); }

INSTANTIATE_TEST_SUITE_P(
    Records, HcpeExportRefuses,
    testing::Values(Refusal{test::record_of({{"7g7f", 1}}, Paused), "the game has no outcome a row holds: Paused"},
                    Refusal{test::record_of({{"7g7f", 1}}), "the game has no outcome a row holds: Invalid"},
                    Refusal{test::record_of({{"7g7f", 1}, {"7f7e", 2}}, BlackWin), "illegal move at node 2 (ply 2)"},
                    Refusal{test::record_of({{"5i5h", 1}}, BlackWin, "4k4/9/9/9/9/9/9/9/4K4 b 19P 1"),
                            "a position the row cannot hold: position cannot be encoded in 32 bytes: 19 pawns where "
                            "the standard set has 18"}));

}  // namespace
}  // namespace tavlon
