#include "text/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tavlon {
namespace {

std::vector<std::string> tokens_of(std::string_view text) {
  std::vector<std::string> tokens;
  UnicodeTokenizer tokenizer(text);
  for (std::string_view token = tokenizer.next(); !token.empty(); token = tokenizer.next()) {
    tokens.emplace_back(token);
  }
  return tokens;
}

TEST(UnicodeText, SplitsAtRunsOfEveryWhiteSpaceCharacter) {
  // Tab, U+3000, U+00A0, U+2028, U+0085 and U+200A all separate tokens.
  EXPECT_EQ(tokens_of("  a\tb\xe3\x80\x80" "c\xc2\xa0\xc2\xa0" "d\xe2\x80\xa8" "e\xc2\x85" "f\xe2\x80\x8ag  "),
            (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g"}));
  // U+200B (zero width space) is not white space.
  EXPECT_EQ(tokens_of("a\xe2\x80\x8b" "b"), (std::vector<std::string>{"a\xe2\x80\x8b" "b"}));
  EXPECT_TRUE(tokens_of("\xe3\x80\x80 \t").empty());
}

// Tokens found by decoding every character, the reading the tokenizer's byte tests must agree
// with, broken sequences included.
std::vector<std::string> tokens_decoded(std::string_view text) {
  std::vector<std::string> tokens;
  std::string token;
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char c = decode_utf8(text, pos);
    if (is_unicode_white_space(c.code_point)) {
      if (!token.empty()) tokens.push_back(std::exchange(token, {}));
    } else {
      token += text.substr(pos, c.length);
    }
    pos += c.length;
  }
  if (!token.empty()) tokens.push_back(token);
  return tokens;
}

TEST(UnicodeText, SplitsRandomTextsAsTheDecoderReadsThem) {
  const std::vector<std::string> pieces = {" ", "\t", "\xc2\x85", "\xc2\xa0", "\xe3\x80\x80", "\xe2\x80\xa8", "\xe1\x9a\x80",
                                           "a", "\xc3\xa9", "\xe6\xad\xa9", "\xf0\x9f\x98\x80", "\x80", "\xe3\x80", "\xe3",
                                           "\xc2", "\xed\xa0\x80", "\xff"};
  uint32_t state = 40;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    state = state * 1103515245u + 12345u;
    for (uint32_t k = state >> 28; k > 0; --k) {
      state = state * 1103515245u + 12345u;
      text += pieces[(state >> 16) % pieces.size()];
    }
    ASSERT_EQ(tokens_of(text), tokens_decoded(text)) << testing::PrintToString(text);
  }
}

TEST(UnicodeText, TrimsBothEnds) {
  EXPECT_EQ(trim_unicode_white_space("\xe3\x80\x80 x y\t\xe3\x80\x80"), "x y");
  EXPECT_EQ(trim_unicode_white_space(" \n "), "");
}

// Trimming skips texts whose edge bytes no white-space character can have: the byte sets must
// hold the first and last byte of every one.
TEST(UnicodeText, EdgeBytesCoverEveryWhiteSpaceCharacter) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (!is_unicode_white_space(c)) continue;
    std::string bytes;
    append_utf8(bytes, c);
    EXPECT_TRUE(may_begin_white_space(static_cast<unsigned char>(bytes.front()))) << static_cast<uint32_t>(c);
    EXPECT_TRUE(may_end_white_space(static_cast<unsigned char>(bytes.back()))) << static_cast<uint32_t>(c);
  }
}

// Trimming reads the end backwards; a forward scan, character by character, is what it must
// agree with, broken sequences included.
std::string_view trimmed_forward(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && is_unicode_white_space(decode_utf8(text, begin).code_point)) {
    begin += decode_utf8(text, begin).length;
  }
  std::size_t end = begin;
  for (std::size_t pos = begin; pos < text.size();) {
    const Utf8Char c = decode_utf8(text, pos);
    pos += c.length;
    if (!is_unicode_white_space(c.code_point)) end = pos;
  }
  return text.substr(begin, end - begin);
}

TEST(UnicodeText, TrimmingTheEndAgreesWithAForwardScan) {
  // White space of every width, characters of every width, and bytes that break sequences.
  const std::vector<std::string> pieces = {" ", "\t", "\xc2\x85", "\xe3\x80\x80", "\xe2\x80\xa8", "a", "\xc3\xa9",
                                           "\xe6\xad\xa9", "\xf0\x9f\x98\x80", "\x80", "\xe3\x80", "\xe3", "\xf0\x9f\x98",
                                           "\xed\xa0\x80", "\xc0\xaf", "\xff"};
  uint32_t state = 12345;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    state = state * 1103515245u + 12345u;
    const uint32_t length = state >> 28;
    for (uint32_t k = 0; k < length; ++k) {
      state = state * 1103515245u + 12345u;
      text += pieces[(state >> 16) % pieces.size()];
    }
    const std::string_view trimmed = trim_unicode_white_space(text);
    ASSERT_EQ(trimmed, trimmed_forward(text)) << testing::PrintToString(text);
    ASSERT_EQ(trimmed.data() - text.data(), trimmed_forward(text).data() - text.data());
  }
}

// ASCII white space is dropped before the rest of the edges is judged: texts mixing it with
// other white space, broken sequences and nothing else trim as the forward scan does, the
// position of an empty result included.
TEST(UnicodeText, TrimmingMixedEdgesAgreesWithAForwardScan) {
  for (const std::string_view text : {
           "\t\xe3\x80\x80x\xe3\x80\x80 ", " \xe3\x80\x80 ", "\xe3\x80\x80 \t", " \t\r\n", "  \xc2\xa0 x \xc2\x85\n",
           " \xe2\x80\x8a\xe2\x81\x9f\xe2\x80\xaf\xe1\x9a\x80 ", "x\xe2\x80 ", " \xe3\x80", "\xe3\x80\x80\xe3 x",
           "\xe6\xad\xa9 ", " \xe4\xb8\x80", "\xc2 ", " \x85", "\xe3\xe3\x80\x80", "\xef\xbb\xbf x", "x\xe2\x80\x8b",
       }) {
    const std::string_view trimmed = trim_unicode_white_space(text);
    EXPECT_EQ(trimmed, trimmed_forward(text)) << testing::PrintToString(text);
    EXPECT_EQ(trimmed.data() - text.data(), trimmed_forward(text).data() - text.data()) << testing::PrintToString(text);
  }
}

// The white space at a text's edges is matched by its bytes: exactly the characters the decoder
// reads as white space, and none of them cut short.
TEST(UnicodeText, EdgeWhiteSpaceSizesAgreeWithTheDecoder) {
  std::string text;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    text = "x";
    append_utf8(text, c);
    text += 'x';
    const std::string_view view(text);
    const std::size_t size = text.size() - 2;
    const std::size_t expected = is_unicode_white_space(c) ? size : 0;
    ASSERT_EQ(leading_white_space_size(view.substr(1)), expected) << static_cast<uint32_t>(c);
    ASSERT_EQ(trailing_white_space_size(view.substr(0, size + 1)), expected) << static_cast<uint32_t>(c);
    if (size > 1) {
      ASSERT_EQ(leading_white_space_size(view.substr(1, size - 1)), 0u) << static_cast<uint32_t>(c);
      ASSERT_EQ(trailing_white_space_size(view.substr(2, size - 1)), 0u) << static_cast<uint32_t>(c);
    }
  }
  // A lead byte before a white-space character does not take it in.
  EXPECT_EQ(trailing_white_space_size("\xe3\xe3\x80\x80"), 3u);
  EXPECT_EQ(trailing_white_space_size("\xc2\xc2\xa0"), 2u);
}

TEST(UnicodeText, DecodesWholeCodePointsAndReplacesBrokenBytes) {
  EXPECT_EQ(decode_utf8("\xe6\xad\xa9", 0).code_point, U'\u6b69');
  EXPECT_EQ(decode_utf8("\xe6\xad\xa9", 0).length, 3u);
  EXPECT_EQ(decode_utf8("\xf0\x9f\x98\x80", 0).code_point, U'\U0001F600');
  // Truncated, overlong and surrogate sequences read as one replacement character each byte.
  for (const std::string_view bad : {"\xe6\xad", "\xc0\xaf", "\xed\xa0\x80", "\xff", "\x80"}) {
    const Utf8Char c = decode_utf8(bad, 0);
    EXPECT_EQ(c.code_point, 0xFFFDu);
    EXPECT_EQ(c.length, 1u);
  }
  std::string out;
  append_utf8(out, U'\u3000');
  append_utf8(out, U'\U0001F600');
  EXPECT_EQ(out, "\xe3\x80\x80\xf0\x9f\x98\x80");
}

struct Utf8Case {
  const char* name;
  std::string bytes;
  bool well_formed;
};

// Each sequence is tried after every count of ASCII bytes up to two blocks of the fast scan, and
// with ASCII after it, so that it falls at every place of a block and across blocks.
TEST(UnicodeText, TellsWellFormedUtf8AsAStrictDecoderDoes) {
  const std::vector<Utf8Case> cases = {
      {"two_bytes", "\xc3\xa9", true},
      {"three_bytes", "\xe6\xad\xa9", true},
      {"four_bytes", "\xf0\x9f\x98\x80", true},
      {"last_code_point", "\xf4\x8f\xbf\xbf", true},
      {"replacement_character", "\xef\xbf\xbd", true},
      {"byte_order_mark", "\xef\xbb\xbf", true},
      {"lone_continuation", "\x80", false},
      {"cut_three_bytes", "\xe3\x80", false},
      {"overlong_two_bytes", "\xc0\xaf", false},
      {"overlong_three_bytes", "\xe0\x80\xaf", false},
      {"overlong_four_bytes", "\xf0\x80\x80\xaf", false},
      {"surrogate", "\xed\xa0\x80", false},
      {"past_last_code_point", "\xf4\x90\x80\x80", false},
      {"lead_f5", "\xf5\x80\x80\x80", false},
      {"byte_ff", "\xff", false},
  };
  for (const Utf8Case& c : cases) {
    for (std::size_t before = 0; before <= 64; ++before) {
      for (const std::size_t after : {0, 1, 40}) {
        const std::string text = std::string(before, 'a') + c.bytes + std::string(after, 'b');
        EXPECT_EQ(is_well_formed_utf8(text), c.well_formed) << c.name << " after " << before << " bytes";
      }
    }
  }
  EXPECT_TRUE(is_well_formed_utf8(""));
  EXPECT_TRUE(is_well_formed_utf8(std::string(100, 'a')));
}

}  // namespace
}  // namespace tavlon
