#pragma once

#include <string>
#include <string_view>

namespace tavlon {

// The quoted Debug forms that messages and reprs embed: a character in single quotes, a text
// in double quotes, with backslash escapes for the quote, backslashes and control characters.
std::string debug_quoted_character(char32_t c);
std::string debug_quoted_text(std::string_view text);

}  // namespace tavlon
