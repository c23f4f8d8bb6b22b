/*
 * Pins how CSA piece codes, a map of squares and hand counts become the board and hand fields of
 * an SFEN string. An unknown code on the board or a missing side in the hands comes back as an
 * error value.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/board_maps.h"

namespace tavlon {
namespace {

struct CodeCase {
  std::string_view code;
  // '-' gives lower-case letters; '+' gives capitals, and so does a space: NK with ' ' reads +N.
  char sign;
  std::optional<std::string> sfen;
};

class CsaCodeToSfen : public testing::TestWithParam<CodeCase> {};

TEST_P(CsaCodeToSfen, MapsExactCodesOnly) {
  EXPECT_EQ(csa_code_to_sfen(GetParam().code, GetParam().sign), GetParam().sfen);
}

INSTANTIATE_TEST_SUITE_P(Codes, CsaCodeToSfen,
                         testing::Values(CodeCase{"FU", '+', "P"}, CodeCase{"OU", '-', "k"},
                                         CodeCase{"RY", '-', "+r"}, CodeCase{"UM", '+', "+B"},
                                         CodeCase{"NK", ' ', "+N"}, CodeCase{"fu", '+', std::nullopt},
                                         CodeCase{"FUU", '+', std::nullopt}, CodeCase{"", '+', std::nullopt},
                                         CodeCase{"XX", '-', std::nullopt}));

TEST(SfenBoardFromMap, WritesRanksTopFirstAndFilesNineFirst) {
  EXPECT_EQ(sfen_board_from_map({}), "9/9/9/9/9/9/9/9/9");
  EXPECT_EQ(sfen_board_from_map({{{5, 1}, {"OU", '-'}}}), "4k4/9/9/9/9/9/9/9/9");
  // Keys are file, then rank: {9, 9} opens the last rank and {1, 9} closes it, with seven empty
  // squares between, hence L7+R.
  EXPECT_EQ(sfen_board_from_map({{{1, 9}, {"RY", '+'}}, {{9, 9}, {"KY", '+'}}, {{5, 5}, {"TO", '-'}}}),
            "9/9/9/9/4+p4/9/9/9/L7+R");
  // A square written twice keeps its last value: the map holds one entry per key.
  CsaBoardMap map;
  map[{5, 5}] = {"FU", '+'};
  map[{5, 5}] = {"KI", '-'};
  EXPECT_EQ(sfen_board_from_map(map), "9/9/9/9/4g4/9/9/9/9");
}

TEST(SfenBoardFromMap, RefusesUnknownCode) {
  EXPECT_EQ(sfen_board_from_map({{{5, 1}, {"XY", '-'}}}), std::unexpected(std::string("unknown piece code: XY")));
}

TEST(SfenHandsFromMap, ListsBlackThenWhiteInFieldOrder) {
  EXPECT_EQ(sfen_hands_from_map({{'+', {}}, {'-', {}}}), "-");
  // Pawns are written before the rook though listed after it, a count of one is left out, and
  // White's silver follows in lower case.
  EXPECT_EQ(sfen_hands_from_map({{'+', {{"HI", 1}, {"FU", 2}}}, {'-', {{"GI", 1}}}}), "2PRs");
  EXPECT_EQ(sfen_hands_from_map({{'+', {}}, {'-', {{"FU", 18}}}}), "18p");
  // Kings, promoted codes and zero counts are not held pieces.
  EXPECT_EQ(sfen_hands_from_map({{'+', {{"OU", 1}, {"TO", 2}, {"KI", 0}}}, {'-', {{"KA", 1}}}}), "b");
}

TEST(SfenHandsFromMap, NeedsBothSides) {
  const std::expected<std::string, std::string> missing = std::unexpected(std::string("hand counts missing side"));
  EXPECT_EQ(sfen_hands_from_map({}), missing);
  // An empty hand still needs its side's key, so one side alone fails whether its hand holds
  // pieces or not.
  EXPECT_EQ(sfen_hands_from_map({{'+', {{"FU", 1}}}}), missing);
  EXPECT_EQ(sfen_hands_from_map({{'-', {}}}), missing);
}

}  // namespace
}  // namespace tavlon
