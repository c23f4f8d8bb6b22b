#include "text/unicode.h"

#include <cstdint>
#include <cstring>

namespace tavlon {

namespace {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

constexpr bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

Utf8Char decode_utf8_sequence(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code_point = lead & 0x1Fu;
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code_point = lead & 0x0Fu;
    smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code_point = lead & 0x07u;
    smallest = 0x10000;
  } else {
    return {REPLACEMENT_CHARACTER, 1};
  }
  if (text.size() - pos < length) {
    return {REPLACEMENT_CHARACTER, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[pos + i]);
    if (!is_continuation(byte)) {
      return {REPLACEMENT_CHARACTER, 1};
    }
    code_point = code_point << 6 | (byte & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not well-formed UTF-8.
  if (code_point < smallest || code_point > 0x10FFFF ||
    (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return {REPLACEMENT_CHARACTER, 1};
  }
  return {code_point, length};
}

bool is_well_formed_utf8(std::string_view text) {
  constexpr uint64_t HIGH_BITS = 0x8080808080808080;
  constexpr std::size_t BLOCK = 32;
  for (std::size_t pos = 0; pos < text.size();) {
    // Thirty-two ASCII bytes at a time: record texts are mostly ASCII.
    if (text.size() - pos >= BLOCK) {
      uint64_t words[BLOCK / 8];
      std::memcpy(words, text.data() + pos, BLOCK);
      if (((words[0] | words[1] | words[2] | words[3]) & HIGH_BITS) == 0) {
        pos += BLOCK;
        continue;
      }
    }
    const Utf8Char c = decode_utf8(text, pos);
    if (c.code_point == REPLACEMENT_CHARACTER && c.length == 1) return false;
    pos += c.length;
  }
  return true;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string_view trim_unicode_white_space_start_at_edge(std::string_view text) {
  while (true) {
    while (!text.empty() && is_ascii_white_space(text.front())) text.remove_prefix(1);
    const std::size_t size = leading_white_space_size(text);
    if (size == 0) return text;
    text.remove_prefix(size);
  }
}

std::string_view trim_unicode_white_space_at_edges(std::string_view text) {
  // A text of white space alone trims to its end; otherwise what is left starts with a
  // character that is not white space, and trimming the end never empties it.
  text = trim_unicode_white_space_start_at_edge(text);
  while (!text.empty()) {
    if (is_ascii_white_space(text.back())) {
      text.remove_suffix(1);
    } else if (const std::size_t size = trailing_white_space_size(text)) {
      text.remove_suffix(size);
    } else {
      break;
    }
  }
  return text;
}

std::string_view UnicodeTokenizer::next() {
  // An ASCII byte is a whole character, judged without decoding.
  const std::size_t size = text_.size();
  std::size_t pos = pos_;
  while (pos < size) {
    const auto byte = static_cast<unsigned char>(text_[pos]);
    if (byte < 0x80) {
      if (!is_unicode_white_space(byte)) break;
      ++pos;
      continue;
    }
    const std::size_t length = leading_white_space_size(text_.substr(pos));
    if (length == 0) break;
    pos += length;
  }
  const std::size_t begin = pos;
  while (pos < size) {
    const auto byte = static_cast<unsigned char>(text_[pos]);
    if (byte < 0x80) {
      if (is_unicode_white_space(byte)) break;
      ++pos;
      continue;
    }
    if (leading_white_space_size(text_.substr(pos)) != 0) break;
    pos += decode_utf8_sequence(text_, pos).length;
  }
  pos_ = pos;
  return text_.substr(begin, pos - begin);
}

}  // namespace tavlon
