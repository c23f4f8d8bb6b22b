#include "text/debug_text.h"

#include <algorithm>
#include <cstdint>
#include <format>
#include <iterator>

#include "text/unicode.h"
#include "text/unicode_escape_table.h"

namespace tavlon {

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
    pos += c.length;
    switch (c.code_point) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    if (needs_unicode_escape(c.code_point)) {
      out += std::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c.code_point));
    } else {
      append_utf8(out, c.code_point);
    }
  }
  out += '"';
  return out;
}

}  // namespace tavlon
