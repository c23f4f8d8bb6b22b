#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "types/file.h"
#include "types/text_form.h"

namespace tavlon {

// Squares are numbered file-major: file index * 9 + rank index, so 1a = 0, 5e = 40, 9i = 80.
// 81 is "no square" (an absent king); values above 81 are invalid but can be stored.
enum Square : uint8_t {
  SQ_1A, SQ_1B, SQ_1C, SQ_1D, SQ_1E, SQ_1F, SQ_1G, SQ_1H, SQ_1I,
  SQ_2A, SQ_2B, SQ_2C, SQ_2D, SQ_2E, SQ_2F, SQ_2G, SQ_2H, SQ_2I,
  SQ_3A, SQ_3B, SQ_3C, SQ_3D, SQ_3E, SQ_3F, SQ_3G, SQ_3H, SQ_3I,
  SQ_4A, SQ_4B, SQ_4C, SQ_4D, SQ_4E, SQ_4F, SQ_4G, SQ_4H, SQ_4I,
  SQ_5A, SQ_5B, SQ_5C, SQ_5D, SQ_5E, SQ_5F, SQ_5G, SQ_5H, SQ_5I,
  SQ_6A, SQ_6B, SQ_6C, SQ_6D, SQ_6E, SQ_6F, SQ_6G, SQ_6H, SQ_6I,
  SQ_7A, SQ_7B, SQ_7C, SQ_7D, SQ_7E, SQ_7F, SQ_7G, SQ_7H, SQ_7I,
  SQ_8A, SQ_8B, SQ_8C, SQ_8D, SQ_8E, SQ_8F, SQ_8G, SQ_8H, SQ_8I,
  SQ_9A, SQ_9B, SQ_9C, SQ_9D, SQ_9E, SQ_9F, SQ_9G, SQ_9H, SQ_9I,
  SQ_NB = 81,
  SQ_NONE = 81,
};

constexpr Square make_square(File f, Rank r) { return Square(f * 9 + r); }
constexpr File file_of(Square sq) { return File(sq / 9); }
constexpr Rank rank_of(Square sq) { return Rank(sq % 9); }
constexpr bool is_on_board(Square sq) { return sq < SQ_NB; }

// USI square text: "7g" and "NONE" (81); errors carry the exact message for the caller.
std::expected<Square, std::string> square_from_usi(std::string_view text);
// The same with the error dropped, for readers that build a square text and only need a yes/no.
std::optional<Square> parse_square(std::string_view text);

// Display text: "7g" for 0-80, "NONE" for 81, "INVALID" above.
std::string to_string(Square sq);
// Debug form: Square(40).
std::string debug_string(Square sq);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::Square> : tavlon::ValueFormatter<tavlon::Square> {};
