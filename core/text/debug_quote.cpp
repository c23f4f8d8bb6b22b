#include "text/debug_quote.h"

#include <cstdint>
#include <format>

#include "text/unicode.h"

namespace tavlon {

namespace {

// Escapes one character; `quote` is the quote that delimits the text.
void append_escaped(std::string& out, char32_t c, char32_t quote) {
  switch (c) {
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    case '\n': out += "\\n"; return;
    case '\\': out += "\\\\"; return;
    case '\0': out += "\\0"; return;
    default: break;
  }
  if (c == quote) {
    out += '\\';
    out += static_cast<char>(c);
  } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
    out += std::format("\\u{{{:x}}}", static_cast<uint32_t>(c));
  } else {
    append_utf8(out, c);
  }
}

}  // namespace

std::string debug_quoted_character(char32_t c) {
  std::string out = "'";
  append_escaped(out, c, '\'');
  out += '\'';
  return out;
}

std::string debug_quoted_text(std::string_view text) {
  std::string out = "\"";
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char c = decode_utf8(text, pos);
    append_escaped(out, c.code_point, '"');
    pos += c.length;
  }
  out += '"';
  return out;
}

}  // namespace tavlon
