#pragma once

#include <optional>
#include <string_view>

namespace tavlon {

// The players' ratings on floodgate's comment lines "'black_rate:NAME:R" and "'white_rate:NAME:R"
// (NAME may hold colons; R is the last field): each side's first line, at the start of a line,
// whose field is a number.
struct FloodgateRatings {
  std::optional<double> black;
  std::optional<double> white;
};

// The ratings of a text, or nothing when a field on the way is neither plain decimal digits
// (with one decimal point between digits) nor empty: such a field is left to a caller's own,
// wider reading of numbers.
std::optional<FloodgateRatings> plain_floodgate_ratings(std::string_view text);

}  // namespace tavlon
