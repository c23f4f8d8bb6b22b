#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavlon {

// The UTF-8 form of U+FEFF, which some editors write at the start of a file.
inline constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// One code point read from UTF-8 text. A byte that does not start a well-formed sequence reads
// as U+FFFD with length 1, so scanning always advances and never reads past the text.
struct Utf8Char {
  char32_t code_point;
  std::size_t length;
};

Utf8Char decode_utf8(std::string_view text, std::size_t pos);

void append_utf8(std::string& out, char32_t code_point);

// The characters with the Unicode White_Space property.
constexpr bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
       (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
       c == 0x205F || c == 0x3000;
}

// Bytes that can begin, and bytes that can end, the UTF-8 form of a white-space character.
constexpr bool may_begin_white_space(unsigned char byte) {
  return (byte >= 0x09 && byte <= 0x0D) || byte == 0x20 || byte == 0xC2 || (byte >= 0xE1 && byte <= 0xE3);
}
constexpr bool may_end_white_space(unsigned char byte) {
  return (byte >= 0x09 && byte <= 0x0D) || byte == 0x20 || (byte >= 0x80 && byte <= 0x8A) || byte == 0x9F ||
         byte == 0xA0 || byte == 0xA8 || byte == 0xA9 || byte == 0xAF;
}

// trim_unicode_white_space for a text whose first or last byte may belong to white space.
std::string_view trim_unicode_white_space_at_edges(std::string_view text);

// Most texts start and end with bytes no white space has; they are judged without a call.
inline std::string_view trim_unicode_white_space(std::string_view text) {
  if (text.empty() || (!may_begin_white_space(static_cast<unsigned char>(text.front())) &&
                       !may_end_white_space(static_cast<unsigned char>(text.back())))) {
    return text;
  }
  return trim_unicode_white_space_at_edges(text);
}

// Splits text at runs of Unicode white space without allocating: each call to next() yields the
// following token, or an empty view when none is left.
class UnicodeTokenizer {
 public:
  explicit UnicodeTokenizer(std::string_view text) : text_(text) {}

  std::string_view next();

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace tavlon
