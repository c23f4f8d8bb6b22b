#include "records/formats/csa/csa_statements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavlon {
namespace {

struct SplitCase {
  std::string text;
  std::vector<std::string_view> statements;
};

class CsaStatementSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(CsaStatementSplit, CutsLinesAndCommas) {
  EXPECT_EQ(split_csa_statements(GetParam().text), GetParam().statements) << testing::PrintToString(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CsaStatementSplit,
    testing::Values(
        SplitCase{"+7776FU,T12,-3334FU\nT5\n", {"+7776FU", "T12", "-3334FU", "T5"}},
        // Only carriage returns at a line's end go; the last line needs no line feed.
        SplitCase{"+7776FU\r\r\nT12,\r\n'*a\r\n-3334FU", {"+7776FU", "T12", "'*a", "-3334FU"}},
        SplitCase{"T1\r,T2\r\n", {"T1\r", "T2"}},
        // Empty pieces and empty lines give nothing.
        SplitCase{",,+7776FU,,\n\n\r\n,\n", {"+7776FU"}},
        // Comment, header and name lines keep their commas.
        SplitCase{"'*a,b\r\n$EVENT:x,y\nN+p,q\n+7776FU,T1", {"'*a,b", "$EVENT:x,y", "N+p,q", "+7776FU", "T1"}},
        // Byte-order marks go only at the start of the text.
        SplitCase{"\xEF\xBB\xBF\xEF\xBB\xBF+\n\xEF\xBB\xBF", {"+", "\xEF\xBB\xBF"}},
        SplitCase{"", {}},
        // Long lines are searched a word at a time: separators at every offset of a word, and
        // bytes that differ from a line feed or a comma only in their high bit.
        SplitCase{"+7776FU,T12,-3334FU,T5,+2726FU,T30,-8384FU,T7\n+2625FU\n",
                  {"+7776FU", "T12", "-3334FU", "T5", "+2726FU", "T30", "-8384FU", "T7", "+2625FU"}},
        SplitCase{"%TORYO\xC2\x8A\xC2\xAC\xAC\x8A,T1234567\r\n,,,,,,,,,T9",
                  {"%TORYO\xC2\x8A\xC2\xAC\xAC\x8A", "T1234567", "T9"}}));

}  // namespace
}  // namespace tavlon
