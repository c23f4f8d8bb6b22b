#include "text/debug_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tavlon {
namespace {

struct EscapeCase {
  char32_t c;
  bool escaped;
};

// A handful of each class: printable (ASCII, Latin, kana, kanji, emoji, space), controls,
// separators and format characters, private use and unassigned, and grapheme extenders
// (nonspacing and enclosing marks, ZWNJ, the half-width voiced marks, variation selectors).
constexpr EscapeCase ESCAPE_CASES[] = {
    {U'a', false},       {U' ', false},       {U'~', false},       {U'\u00e9', false},   {U'\u3042', false},
    {U'\u6b69', false},  {U'\U0001F600', false}, {U'\uff71', false}, {U'\u0903', false},
    {U'\x01', true},     {U'\x7f', true},     {U'\u0085', true},   {U'\u00a0', true},    {U'\u00ad', true},
    {U'\u2028', true},   {U'\u2029', true},   {U'\u3000', true},   {U'\u200b', true},    {U'\ufeff', true},
    {U'\ue000', true},   {U'\U0010FFFF', true}, {U'\u0378', true}, {U'\U000E0001', true},
    {U'\u0301', true},   {U'\u20dd', true},   {U'\u200c', true},   {U'\uff9e', true},    {U'\ufe0f', true},
    {U'\u3099', true},   {U'\U000E0100', true},
};

TEST(DebugText, EscapesUnprintableCharactersAndGraphemeExtenders) {
  for (const EscapeCase& row : ESCAPE_CASES) {
    EXPECT_EQ(needs_unicode_escape(row.c), row.escaped) << std::hex << static_cast<unsigned>(row.c);
  }
}

TEST(DebugText, QuotesWithShortAndUnicodeEscapes) {
  EXPECT_EQ(debug_quoted(""), "\"\"");
  EXPECT_EQ(debug_quoted("Cup"), "\"Cup\"");
  EXPECT_EQ(debug_quoted("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(debug_quoted(std::string("\t\r\n\0", 4)), "\"\\t\\r\\n\\0\"");
  EXPECT_EQ(debug_quoted("\x1b[\x7f"), "\"\\u{1b}[\\u{7f}\"");
  // Japanese text stays; a combining acute accent and U+3000 are escaped in lower-case hex.
  EXPECT_EQ(debug_quoted("\xe5\x90\x8d\xe4\xba\xba" "e\xcc\x81\xe3\x80\x80"), "\"\xe5\x90\x8d\xe4\xba\xba" "e\\u{301}\\u{3000}\"");
  EXPECT_EQ(debug_quoted("'"), "\"'\"");
}

}  // namespace
}  // namespace tavlon
