/*
 * Checks that JSON values are written as compact text and that parsing reports error positions,
 * tells number types apart and limits depth, with failures returned as values.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/formats/jkf/json_text.h"

namespace tavlon {
namespace {

TEST(JsonText, WritesCompactTextWithSortedKeysAndMinimalEscapes) {
  Json value = Json::object();
  value["b"] = "\x01\"\\\n\t/é\x7f";
  value["a"] = Json::array({1, true, nullptr});
  value["先手"] = 0;
  EXPECT_EQ(to_compact_json(value), R"({"a":[1,true,null],"b":"\u0001\"\\\n\t/é)" "\x7f" R"(","先手":0})");
  // A lone 0xff byte is not valid UTF-8, so there is no text to return.
  EXPECT_FALSE(to_compact_json(Json("\xff")).has_value());
}

TEST(JsonText, ReportsSyntaxErrorsWithLineAndColumn) {
  const auto error = parse_json("{\n  \"a\": tru }");
  ASSERT_FALSE(error.has_value());
  EXPECT_EQ(error.error().line, 2u);
  // Column 11 is the space after tru, where an e was due; columns count from one.
  EXPECT_EQ(error.error().column, 11u);
  EXPECT_TRUE(to_string(error.error()).ends_with(" at line 2 column 11")) << to_string(error.error());
}

TEST(JsonText, KeepsIntegersApartFromOtherNumbers) {
  const auto value = parse_json(R"([1, -1, 1.0, 1e3, 18446744073709551615, 18446744073709551616])");
  ASSERT_TRUE(value.has_value());
  // The fifth number is the largest unsigned 64-bit value; the sixth is one more and no longer
  // fits.
  const bool unsigned_numbers[] = {true, false, false, false, true, false};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ((*value)[i].is_number_unsigned(), unsigned_numbers[i]) << i;
}

// Nesting beyond the limit stops the parser before any recursive walk could meet it; values at
// the limit still read.
TEST(JsonText, RefusesNestingDeeperThanTheLimit) {
  const std::string at_limit = std::string(MAX_JSON_DEPTH, '[') + std::string(MAX_JSON_DEPTH, ']');
  EXPECT_TRUE(parse_json(at_limit).has_value());
  const auto error = parse_json("[\n" + std::string(200'000, '[') + std::string(200'001, ']'));
  ASSERT_FALSE(error.has_value());
  EXPECT_EQ(to_string(error.error()), "nesting deeper than 1000 levels at line 2 column 1000");
}

}  // namespace
}  // namespace tavlon
