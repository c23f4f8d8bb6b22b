#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/formats/csa/csa_record.h"
#include "training/csa_hcpe_file.h"
#include "training/csa_hcpe_rows.h"
#include "training/hcpe_export.h"
#include "training/psv_export.h"

namespace tavlon {
namespace {

// Each pair of comments gives one value after a Black move, then after a White one, as a record
// holds them: from Black's side. The last pair is White's mate; -40000 and +40000 reach past 16 bits.
constexpr std::string_view GAME =
    "PI\n+\n"
    "+7776FU\n'** 40\n-3334FU\n'** 120\n"
    "+2726FU\n'** -40000\n-8384FU\n'** -40000\n"
    "+2625FU\n'** 40000\n-8485FU\n'** 40000\n"
    "+6978KI\n'** -32500\n-4132KI\n'** -32500\n"
    "%TORYO\n";

// The rows' values: the side to move's, so every White row is negated, all within ±32767.
const std::vector<int16_t> SIDE_TO_MOVE{40, -120, -32767, 32767, 32767, -32767, -32500, 32500};

Record game() { return from_csa_str(GAME).value(); }

std::vector<int16_t> values_of(const std::vector<HcpeRow>& rows) {
  std::vector<int16_t> values;
  for (const HcpeRow& row : rows) values.push_back(row.eval);
  return values;
}

std::vector<int16_t> values_of(const std::vector<PsvRow>& rows) {
  std::vector<int16_t> values;
  for (const PsvRow& row : rows) values.push_back(row.score);
  return values;
}

// The little-endian values of rows written as bytes.
std::vector<int16_t> values_of(std::string_view bytes) {
  std::vector<int16_t> values;
  for (std::size_t at = 32; at < bytes.size(); at += 38) {
    values.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8));
  }
  return values;
}

struct Road {
  const char* name;
  std::vector<int16_t> (*values)();
};

class RowEvalRoads : public testing::TestWithParam<Road> {};

TEST_P(RowEvalRoads, GiveTheSideToMovesValue) { EXPECT_EQ(GetParam().values(), SIDE_TO_MOVE); }

INSTANTIATE_TEST_SUITE_P(
    EveryRoad, RowEvalRoads,
    testing::Values(Road{"HcpeOfARecord", [] { return values_of(collect_hcpe_rows(game()).value()); }},
                    Road{"HcpeReadWithTheRecord", [] { return values_of(read_csa_hcpe_rows(GAME)->rows.value()); }},
                    Road{"HcpeOfAFile",
                         [] {
                           std::string out;
                           EXPECT_EQ(append_csa_file_hcpe_rows(GAME, {}, out).rows, FileRows::Kept);
                           return values_of(out);
                         }},
                    Road{"PsvRows", [] { return values_of(psv_command_rows(game()).value()); }}),
    [](const testing::TestParamInfo<Road>& param) { return std::string(param.param.name); });

// Record.to_psv's rows keep the record's own values, clamped to 16 bits only as the record is.
TEST(RowEval, PsvRecordsKeepTheRecordsValue) {
  const std::vector<int16_t> recorded{40, 120, -32768, -32768, 32767, 32767, -32500, -32500};
  EXPECT_EQ(values_of(collect_psv_records(game(), true, false).value()), recorded);
}

}  // namespace
}  // namespace tavlon
