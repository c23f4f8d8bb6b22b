#include "text/kanji.h"

#include <gtest/gtest.h>

namespace tavlon {
namespace {

TEST(KanjiCount, NumeralsUpToTenDigitsOtherwise) {
  const std::pair<uint8_t, std::string_view> cases[] = {
      {0, "0"}, {1, "一"}, {2, "二"}, {9, "九"}, {10, "十"}, {11, "11"}, {18, "18"}, {255, "255"}};
  for (const auto& [count, text] : cases) EXPECT_EQ(kanji_count(count), text) << int{count};
}

}  // namespace
}  // namespace tavlon
