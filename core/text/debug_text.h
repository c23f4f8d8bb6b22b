#pragma once

#include <string>
#include <string_view>

namespace tavlon {

// Whether a quoted value text writes the character as \u{hex}: control and other unprintable
// characters, and grapheme extenders, which would otherwise join the character before them.
bool needs_unicode_escape(char32_t c);

// The text between double quotes as value forms print it: a double quote and a backslash get a
// backslash; tab, carriage return, line feed and NUL are \t, \r, \n and \0; the characters of
// needs_unicode_escape are \u{hex} in lower case; everything else is written unchanged.
std::string debug_quoted(std::string_view text);

// One character between single quotes, escaped the same way except that a single quote, not a
// double quote, gets the backslash.
std::string debug_quoted_char(char32_t c);

}  // namespace tavlon
