#include "text/debug_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "text/unicode.h"
#include "text/unicode_escape_table.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

void append_escaped(std::string& out, char32_t c, char32_t quote) {
  switch (c) {
    case '\\': out += "\\\\"; return;
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    case '\n': out += "\\n"; return;
    case '\0': out += "\\0"; return;
    default: break;
  }
  if (c == quote) {
    out += '\\';
    out += static_cast<char>(c);
  } else if (needs_unicode_escape(c)) {
    out += format_text("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
  } else {
    append_utf8(out, c);
  }
}

}  // namespace

bool needs_unicode_escape(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return false;
  const auto after = std::ranges::upper_bound(UNICODE_ESCAPED_RANGES, c, {}, &CodePointRange::first);
  return after != UNICODE_ESCAPED_RANGES.begin() && c <= std::prev(after)->last;
}

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char c = decode_utf8(text, pos);
    append_escaped(out, c.code_point, '"');
    pos += c.length;
  }
  out += '"';
  return out;
}

std::string debug_quoted_char(char32_t c) {
  std::string out = "'";
  append_escaped(out, c, '\'');
  out += '\'';
  return out;
}

}  // namespace tavlon
