/*
 * Checks upper-casing of UTF-8 text by full mappings, where one character may become several, and
 * the order of the mapping table. Text without an upper case and invalid bytes come through
 * unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "text/unicode_case.h"

namespace tavlon {
namespace {

struct UpperCase {
  std::string_view text;
  std::string_view upper;
};

class UnicodeUpper : public testing::TestWithParam<UpperCase> {};

TEST_P(UnicodeUpper, MapsAsTheFullMappingsSay) { EXPECT_EQ(to_unicode_upper(GetParam().text), GetParam().upper); }

INSTANTIATE_TEST_SUITE_P(
    Texts, UnicodeUpper,
    testing::Values(UpperCase{"toryo_1", "TORYO_1"}, UpperCase{"straße", "STRASSE"}, UpperCase{"ǆ", "Ǆ"},
                    UpperCase{"ﬃ", "FFI"}, UpperCase{"ΐ", "\u0399\u0308\u0301"}, UpperCase{"ｔｏｒｙｏ", "ＴＯＲＹＯ"},
                    UpperCase{"投了", "投了"}, UpperCase{"a\xff" "b", "A\xff" "B"}, UpperCase{"", ""}));

TEST(UnicodeUpper, TableIsSortedForItsBinarySearch) {
  // The empty braces keep the default less-than order, applied to code_point alone.
  EXPECT_TRUE(std::ranges::is_sorted(UPPER_CASE_MAPPINGS, {}, &UpperCaseMapping::code_point));
}

}  // namespace
}  // namespace tavlon
