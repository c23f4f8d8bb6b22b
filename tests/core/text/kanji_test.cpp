/*
 * Checks that two number writers give kanji numerals inside their ranges and plain digits outside
 * them, with cases on both sides of each limit.
 */
#include "text/kanji.h"

#include <gtest/gtest.h>

namespace tavlon {
namespace {

TEST(KanjiCount, NumeralsUpToTenDigitsOtherwise) {
  const std::pair<uint8_t, std::string_view> cases[] = {
      {0, "0"}, {1, "一"}, {2, "二"}, {9, "九"}, {10, "十"}, {11, "11"}, {18, "18"}, {255, "255"}};
  // Without int{} the uint8_t would be streamed as a character.
  for (const auto& [count, text] : cases) EXPECT_EQ(kanji_count(count), text) << int{count};
}

TEST(KanjiNumber, NumeralsBelowOneHundred) {
  const std::pair<uint32_t, std::string_view> cases[] = {
      {0, "0"}, {1, "一"}, {10, "十"}, {11, "十一"}, {18, "十八"}, {20, "二十"}, {31, "三十一"}, {99, "九十九"}, {100, "100"}};
  for (const auto& [number, text] : cases) EXPECT_EQ(kanji_number(number), text) << number;
}

}  // namespace
}  // namespace tavlon
