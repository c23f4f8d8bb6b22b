/*
 * Checks the numeric values, predicates and names of game results. The tests share one list, made
 * by offering each byte value to the converter and keeping what it accepts, so a newly added
 * result is covered at once and shows up in the test of the values.
 */
#include "types/game_result.h"

#include <gtest/gtest.h>

#include <vector>

#include "types/text_form.h"

namespace tavlon {
namespace {

std::vector<GameResult> all_results() {
  std::vector<GameResult> results;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  // Results come out in ascending order, which the comparison of values relies on.
  for (int value = 0; value < 256; ++value) {
    if (auto result = game_result_from_value(static_cast<uint8_t>(value))) results.push_back(*result);
  }
  return results;
}

TEST(GameResult, ValuesAreTheEighteenResults) {
  std::vector<int> values;
  for (GameResult result : all_results()) values.push_back(value_of(result));
  EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 20, 21}));
}

// The bit tricks against the plain reading of the predicates.
TEST(GameResult, PredicatesMatchTheirDefinitions) {
  for (GameResult result : all_results()) {
    const int v = value_of(result);
    // The value modulo 4 carries the outcome: 0, 4, 8, 12, 16 and 20 are Black wins, and one more
    // than each is the matching White win. Values such as 3 and 7 are neither wins nor draws.
    EXPECT_EQ(is_black_win(result), v % 4 == 0 && v <= 20) << v;
    EXPECT_EQ(is_white_win(result), (v - 1) % 4 == 0 && v >= 1 && v <= 21) << v;
    EXPECT_EQ(is_win(result), is_black_win(result) || is_white_win(result)) << v;
    EXPECT_EQ(is_draw(result), v == 2 || v == 6 || v == 10) << v;
    EXPECT_EQ(is_win_by_declaration(result), v == 4 || v == 5) << v;
    EXPECT_EQ(is_win_by_try_rule(result), v == 20 || v == 21) << v;
  }
}

TEST(GameResult, NamesRoundTrip) {
  for (GameResult result : all_results()) {
    EXPECT_EQ(game_result_from_str(member_name(result)), result);
  }
  EXPECT_EQ(member_name(GameResult::WhiteWinByTimeout), "WHITE_WIN_BY_TIMEOUT");
  EXPECT_EQ(format_text("{:?}", GameResult::WhiteWinByTimeout), "WhiteWinByTimeout");
  EXPECT_EQ(format_text("{:?}", GameResult::Paused), "Paused");
}

TEST(GameResult, NameParsingFoldsOnlyAsciiLetters) {
  EXPECT_EQ(game_result_from_str("black_win"), GameResult::BlackWin);
  EXPECT_EQ(game_result_from_str("Black_Win"), GameResult::BlackWin);
  EXPECT_EQ(game_result_from_str("draw_by_impasse"), GameResult::DrawByImpasse);
  // The whole text must match: spaces are not trimmed, and prefixes, longer names, numbers and the
  // debug spelling BlackWin are refused.
  for (const char* text : {"", " BLACK_WIN", "BLACK_WIN ", "BlackWin", "BLACK-WIN", "BLACK_WIN_", "BLACK_WI", "0"}) {
    EXPECT_EQ(game_result_from_str(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace tavlon
