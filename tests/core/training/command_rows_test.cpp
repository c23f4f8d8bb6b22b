#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "training/hcpe_export.h"
#include "training/psv_export.h"
#include "support/training_records.h"

namespace tavlon {
namespace {

using test::LineMove;
using enum GameResult;

struct Skips {
  const char* name;
  std::vector<LineMove> line;
  std::optional<GameResult> result;
  std::optional<RowSkip> hcpe;
  std::optional<RowSkip> psv;
  const char* sfen = nullptr;
};

std::optional<RowSkip> skip_of(const auto& rows) {
  return rows ? std::nullopt : std::optional<RowSkip>(rows.error());
}

class CommandRowsSkip : public testing::TestWithParam<Skips> {};

TEST_P(CommandRowsSkip, ForTheirOneReason) {
  const Skips& skips = GetParam();
  const Record record = test::record_of(skips.line, skips.result,
                                        skips.sfen ? std::optional<std::string>(skips.sfen) : std::nullopt);
  EXPECT_EQ(skip_of(hcpe_command_rows(record)), skips.hcpe);
  EXPECT_EQ(skip_of(psv_command_rows(record)), skips.psv);
}

INSTANTIATE_TEST_SUITE_P(
    Records, CommandRowsSkip,
    testing::Values(
        Skips{"Evaluated", {{"7g7f", 1}, {"3c3d", 2}}, BlackWin, std::nullopt, std::nullopt},
        // An ending at the start: a declaration, an illegal first move.
        Skips{"DeclaredAtTheStart", {}, BlackWinByDeclaration, RowSkip::NoMoves, RowSkip::NoMoves},
        Skips{"IllegalFirstMove", {}, WhiteWinByIllegalMove, RowSkip::NoMoves, RowSkip::NoMoves},
        Skips{"NoMovesNoEnding", {}, std::nullopt, RowSkip::NoOutcome, RowSkip::NoMoves},
        Skips{"Interrupted", {{"7g7f", 1}}, Paused, RowSkip::NoOutcome, std::nullopt},
        Skips{"NothingEvaluated", {{"7g7f", std::nullopt}, {"3c3d", std::nullopt}}, BlackWin, std::nullopt,
              RowSkip::Unevaluated},
        Skips{"AnOpening", {{"7g7f", std::nullopt}, {"3c3d", 2}}, BlackWin, std::nullopt, std::nullopt},
        Skips{"AGapAfterTheOpening", {{"7g7f", std::nullopt}, {"3c3d", 2}, {"2g2f", std::nullopt}}, BlackWin,
              std::nullopt, RowSkip::Unevaluated},
        Skips{"IllegalMove", {{"7g7f", 1}, {"7f7e", 2}}, BlackWin, RowSkip::IllegalMove, RowSkip::IllegalMove},
        Skips{"IllegalMoveInTheOpening", {{"7g7f", std::nullopt}, {"7f7e", std::nullopt}}, BlackWin,
              RowSkip::IllegalMove, RowSkip::IllegalMove},
        Skips{"Unencodable", {{"5i5h", 1}}, BlackWin, RowSkip::Unencodable, RowSkip::Unencodable,
              "4k4/9/9/9/9/9/9/9/4K4 b 19P 1"}),
    [](const testing::TestParamInfo<Skips>& param) { return std::string(param.param.name); });

// The command's rows of a game whose first moves hold no evaluation are those of the same game
// evaluated throughout, the first moves' rows left out: each keeps its position, move, ply and
// result, its score the side to move's.
TEST(CommandRows, AnOpeningsMovesGiveNoRowsAndCostTheGameNothing) {
  const std::vector<LineMove> line{{"7g7f", 10}, {"3c3d", 20}, {"2g2f", 30}, {"8c8d", -40}, {"2f2e", 50}};
  const std::vector<PsvRow> whole = collect_psv_records(test::record_of(line, WhiteWin), true, false).value();
  for (std::size_t opening = 0; opening < line.size(); ++opening) {
    std::vector<LineMove> played = line;
    for (std::size_t i = 0; i < opening; ++i) played[i].eval = std::nullopt;
    const std::vector<PsvRow> rows = psv_command_rows(test::record_of(played, WhiteWin)).value();
    ASSERT_EQ(rows.size(), line.size() - opening) << opening;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const PsvRow& expected = whole[opening + i];
      EXPECT_EQ(rows[i].position, expected.position) << opening << " " << i;
      EXPECT_EQ(rows[i].move, expected.move) << opening << " " << i;
      EXPECT_EQ(rows[i].game_ply, expected.game_ply) << opening << " " << i;
      EXPECT_EQ(rows[i].game_result, expected.game_result) << opening << " " << i;
      EXPECT_EQ(rows[i].score, (opening + i) % 2 == 0 ? expected.score : -expected.score) << opening << " " << i;
    }
  }
  // Record.to_psv's rows refuse the opening as they always did.
  std::vector<LineMove> opened = line;
  opened[0].eval = std::nullopt;
  EXPECT_EQ(collect_psv_records(test::record_of(opened, WhiteWin), true, false).error(),
            "to_psv: missing eval at node_id=1 (move=7g7f)");
}

}  // namespace
}  // namespace tavlon
