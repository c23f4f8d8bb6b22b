#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tavlon {

// Every JSON value of the JKF reader and writer; objects keep their keys in byte order.
using Json = nlohmann::json;

// Arrays and objects nest at most this deep. Forks take three levels per variation level, so
// this allows variations some 300 levels deep while every walk over a value stays far from the
// end of the stack.
inline constexpr std::size_t MAX_JSON_DEPTH = 1000;

// A syntax error with its 1-based line and column, or a nesting deeper than MAX_JSON_DEPTH.
struct JsonParseError {
  std::string description;
  std::size_t line = 0;
  std::size_t column = 0;

  friend bool operator==(const JsonParseError&, const JsonParseError&) = default;
};

// "{description} at line {line} column {column}".
std::string to_string(const JsonParseError& error);

// Parses one JSON value, surrounded by nothing but white space, without recursion.
std::expected<Json, JsonParseError> parse_json(std::string_view text);

// Compact text: no white space, keys in byte order, strings as UTF-8 with only the quotation
// mark, the backslash and control characters escaped. Fails for text that is not UTF-8.
std::expected<std::string, std::string> to_compact_json(const Json& value);

}  // namespace tavlon
