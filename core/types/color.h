#pragma once

#include <cstdint>
#include <string>

#include "types/text_form.h"

namespace tavlon {

enum Color : uint8_t { BLACK = 0, WHITE = 1 };

inline constexpr int COLOR_NB = 2;

constexpr Color operator~(Color c) { return Color(c ^ 1); }

// "Black" for 0 and "White" for anything else; Display and Debug forms are the same text.
std::string to_string(Color c);
std::string debug_string(Color c);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::Color> : tavlon::ValueFormatter<tavlon::Color> {};
