#include "text/unicode.h"

namespace tavlon {

namespace {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

constexpr bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

Utf8Char decode_utf8(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    return {lead, 1};
  }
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

std::string_view trim_unicode_white_space_at_edges(std::string_view text) {
  // An ASCII byte is a whole character, judged without decoding.
  const auto ascii = [&](std::size_t pos) { return static_cast<unsigned char>(text[pos]) < 0x80; };
  std::size_t begin = 0;
  while (begin < text.size()) {
    if (ascii(begin)) {
      if (!is_unicode_white_space(static_cast<unsigned char>(text[begin]))) break;
      ++begin;
      continue;
    }
    const Utf8Char c = decode_utf8(text, begin);
    if (!is_unicode_white_space(c.code_point)) {
      break;
    }
    begin += c.length;
  }
  // From the back, one whole character at a time: a lead byte is never part of the character
  // before it, so a character that decodes from its lead byte exactly to the end is the one a
  // forward scan meets there.
  std::size_t end = text.size();
  while (end > begin) {
    if (ascii(end - 1)) {
      if (!is_unicode_white_space(static_cast<unsigned char>(text[end - 1]))) return text.substr(begin, end - begin);
      --end;
      continue;
    }
    std::size_t lead = end - 1;
    while (lead > begin && end - lead < 4 && is_continuation(static_cast<unsigned char>(text[lead]))) --lead;
    const Utf8Char c = decode_utf8(text, lead);
    if (lead + c.length != end) break;
    if (!is_unicode_white_space(c.code_point)) return text.substr(begin, end - begin);
    end = lead;
  }
  // A broken sequence at the end: scanning forward keeps multi-byte characters whole; the end
  // is the last non-space one.
  text = text.substr(0, end);
  end = begin;
  for (std::size_t pos = begin; pos < text.size();) {
    const Utf8Char c = decode_utf8(text, pos);
    pos += c.length;
    if (!is_unicode_white_space(c.code_point)) {
      end = pos;
    }
  }
  return text.substr(begin, end - begin);
}

std::string_view UnicodeTokenizer::next() {
  while (pos_ < text_.size()) {
    const Utf8Char c = decode_utf8(text_, pos_);
    if (!is_unicode_white_space(c.code_point)) {
      break;
    }
    pos_ += c.length;
  }
  const std::size_t begin = pos_;
  while (pos_ < text_.size()) {
    const Utf8Char c = decode_utf8(text_, pos_);
    if (is_unicode_white_space(c.code_point)) {
      break;
    }
    pos_ += c.length;
  }
  return text_.substr(begin, pos_ - begin);
}

}  // namespace tavlon
