#include "records/formats/csa/floodgate_ratings.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "text/unicode.h"

namespace tavlon {
namespace {

enum class RatingField : uint8_t { Number, NotNumber, Unsure };

RatingField read_field(std::string_view field, double& value) {
  if (field.empty()) return RatingField::NotNumber;
  const std::size_t point = field.find('.');
  const auto digits = [](std::string_view part) { return !part.empty() && std::ranges::all_of(part, is_ascii_digit); };
  if (point == std::string_view::npos ? !digits(field) : !digits(field.substr(0, point)) || !digits(field.substr(point + 1))) {
    return RatingField::Unsure;
  }
  // Both readers round plain decimals correctly, so they agree on the value; one too large for a
  // double is left to the other reader, which takes it as infinite.
  const auto read = std::from_chars(field.data(), field.data() + field.size(), value);
  return read.ec == std::errc() ? RatingField::Number : RatingField::Unsure;
}

// The first rating on the lines that begin with `prefix`; false when a field is unsure.
bool first_rating(std::string_view text, std::string_view prefix, std::optional<double>& rating) {
  for (std::size_t at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, at + 1)) {
    std::string_view line = text.substr(at, text.find('\n', at) - at);
    while (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t colon = line.rfind(':');
    if ((at != 0 && text[at - 1] != '\n') || colon < prefix.size()) continue;
    double value = 0;
    switch (read_field(line.substr(colon + 1), value)) {
      case RatingField::Number: rating = value; return true;
      case RatingField::NotNumber: break;
      case RatingField::Unsure: return false;
    }
  }
  return true;
}

}  // namespace

std::optional<FloodgateRatings> plain_floodgate_ratings(std::string_view text) {
  FloodgateRatings ratings;
  if (!first_rating(text, "'black_rate:", ratings.black) || !first_rating(text, "'white_rate:", ratings.white)) {
    return std::nullopt;
  }
  return ratings;
}

}  // namespace tavlon
