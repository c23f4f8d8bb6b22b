#include "text/unicode_case.h"

#include <algorithm>

#include "text/unicode.h"

namespace tavlon {

std::string to_unicode_upper(std::string_view text) {
  std::string upper;
  upper.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char c = decode_utf8(text, pos);
    const auto mapping = std::ranges::lower_bound(UPPER_CASE_MAPPINGS, c.code_point, {}, &UpperCaseMapping::code_point);
    if (mapping != UPPER_CASE_MAPPINGS.end() && mapping->code_point == c.code_point) {
      for (const char32_t part : mapping->upper) {
        if (part != 0) append_utf8(upper, part);
      }
    } else {
      upper.append(text.substr(pos, c.length));
    }
    pos += c.length;
  }
  return upper;
}

}  // namespace tavlon
