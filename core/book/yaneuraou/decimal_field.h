#pragma once

#include <concepts>
#include <expected>
#include <limits>
#include <string_view>

namespace tavlon {

enum class DecimalError { InvalidDigit, TooLarge, TooSmall };

// "invalid digit found in string", "number too large to fit in target type", "number too small
// to fit in target type".
std::string_view to_string(DecimalError error);

// A decimal integer with an optional leading plus sign (and minus sign for signed types), read
// left to right: the first character that is not a digit, or the first digit that overflows,
// decides the error. A lone sign is an invalid digit.
template <std::integral T>
std::expected<T, DecimalError> parse_decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || (std::is_signed_v<T> && text.front() == '-'))) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::unexpected(DecimalError::InvalidDigit);
  T value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::unexpected(DecimalError::InvalidDigit);
    const T digit = static_cast<T>(c - '0');
    if (negative) {
      if (value < (std::numeric_limits<T>::min() + digit) / 10) return std::unexpected(DecimalError::TooSmall);
      value = static_cast<T>(value * 10 - digit);
    } else {
      if (value > (std::numeric_limits<T>::max() - digit) / 10) return std::unexpected(DecimalError::TooLarge);
      value = static_cast<T>(value * 10 + digit);
    }
  }
  return value;
}

}  // namespace tavlon
