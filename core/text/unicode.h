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

// decode_utf8 of a character that is not ASCII.
Utf8Char decode_utf8_sequence(std::string_view text, std::size_t pos);

// Most characters of a record's text are ASCII: they are read without a call.
inline Utf8Char decode_utf8(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1};
  return decode_utf8_sequence(text, pos);
}

void append_utf8(std::string& out, char32_t code_point);

// Whether the text is well-formed UTF-8 throughout: no overlong form, surrogate, value past
// U+10FFFF or cut sequence, as a strict decoder requires.
bool is_well_formed_utf8(std::string_view text);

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

// A three-byte sequence led by 0xE1 to 0xE3 that is the UTF-8 form of a white-space character.
// Such a sequence is well-formed exactly when both other bytes are continuation bytes.
constexpr bool is_white_space_sequence(unsigned char lead, unsigned char second, unsigned char third) {
  if (lead < 0xE1 || lead > 0xE3 || (second & 0xC0) != 0x80 || (third & 0xC0) != 0x80) return false;
  return is_unicode_white_space(char32_t(lead & 0x0F) << 12 | char32_t(second & 0x3F) << 6 | char32_t(third & 0x3F));
}

// The bytes of the white-space character the text starts with, 0 when it starts with another
// character or a broken sequence: only the exact bytes of a white-space character match, so
// nothing is decoded.
constexpr std::size_t leading_white_space_size(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return is_unicode_white_space(lead) ? 1 : 0;
  if (lead == 0xC2) return text.size() >= 2 && (text[1] == '\x85' || text[1] == '\xA0') ? 2 : 0;
  if (text.size() < 3) return 0;
  return is_white_space_sequence(lead, static_cast<unsigned char>(text[1]), static_cast<unsigned char>(text[2])) ? 3 : 0;
}

// The bytes of the white-space character the text ends with, 0 when it ends with another
// character or a broken sequence. A lead byte always starts a character of its own when text is
// decoded from its start, so the exact bytes of a white-space character at the end are one.
constexpr std::size_t trailing_white_space_size(std::string_view text) {
  const std::size_t size = text.size();
  if (size == 0) return 0;
  const auto last = static_cast<unsigned char>(text[size - 1]);
  if (last < 0x80) return is_unicode_white_space(last) ? 1 : 0;
  if (size >= 2 && text[size - 2] == '\xC2') return last == 0x85 || last == 0xA0 ? 2 : 0;
  if (size < 3) return 0;
  return is_white_space_sequence(static_cast<unsigned char>(text[size - 3]), static_cast<unsigned char>(text[size - 2]),
                                 last)
             ? 3
             : 0;
}

// The white space of ASCII: tab, line feed, vertical tab, form feed, carriage return, space.
constexpr bool is_ascii_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// trim_unicode_white_space_start for a text whose first byte may belong to white space.
std::string_view trim_unicode_white_space_start_at_edge(std::string_view text);

// Leading Unicode white space removed. Most texts start with a byte no white space has and are
// judged without a call.
inline std::string_view trim_unicode_white_space_start(std::string_view text) {
  if (text.empty() || !may_begin_white_space(static_cast<unsigned char>(text.front()))) return text;
  return trim_unicode_white_space_start_at_edge(text);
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
