#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tavlon {

// One code point with its full upper case (one to three code points, zero-padded).
struct UpperCaseMapping {
  char32_t code_point;
  char32_t upper[3];
};

// Every code point whose upper case differs from it, in ascending order (generated).
extern const std::array<UpperCaseMapping, 1552> UPPER_CASE_MAPPINGS;

// The text in upper case by the full Unicode mappings ("ß" becomes "SS"); bytes that are not
// UTF-8 are kept as they are.
std::string to_unicode_upper(std::string_view text);

}  // namespace tavlon
