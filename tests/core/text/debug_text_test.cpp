#include "text/debug_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/unicode.h"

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
  EXPECT_EQ(debug_quoted("\xe5\x90\x8d\xe4\xba\xba" "e\xcc\x81\xe3\x80\x80"),
            "\"\xe5\x90\x8d\xe4\xba\xba" "e\\u{301}\\u{3000}\"");
  EXPECT_EQ(debug_quoted("'"), "\"'\"");
}

TEST(DebugText, QuotesOneCharacterBetweenSingleQuotes) {
  EXPECT_EQ(debug_quoted_char(U'x'), "'x'");
  EXPECT_EQ(debug_quoted_char(U'\''), "'\\''");
  EXPECT_EQ(debug_quoted_char(U'"'), "'\"'");
  EXPECT_EQ(debug_quoted_char(U'\u0301'), "'\\u{301}'");
  EXPECT_EQ(debug_quoted_char(U'\u6b69'), "'\xe6\xad\xa9'");
}

// Any bytes quote to text that holds no character needing an escape and no bare quote.
TEST(DebugText, RandomBytesQuoteToPrintableText) {
  std::mt19937_64 rng(754);
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    for (int count = static_cast<int>(rng() % 16); count > 0; --count) {
      // Mostly bytes of multi-byte sequences, so that well-formed characters of every plane occur.
      text += static_cast<char>(rng() % 4 == 0 ? rng() % 128 : 0x80 + rng() % 128);
    }
    const std::string quoted = debug_quoted(text);
    ASSERT_GE(quoted.size(), 2u);
    ASSERT_EQ(quoted.front(), '"');
    ASSERT_EQ(quoted.back(), '"');
    for (std::size_t pos = 1; pos + 1 < quoted.size();) {
      const Utf8Char c = decode_utf8(quoted, pos);
      EXPECT_FALSE(needs_unicode_escape(c.code_point)) << std::hex << static_cast<unsigned>(c.code_point);
      if (c.code_point == '"') {
        EXPECT_EQ(quoted[pos - 1], '\\');
      }
      pos += c.length;
    }
  }
}

}  // namespace
}  // namespace tavlon
