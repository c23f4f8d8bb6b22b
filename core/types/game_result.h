#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "types/text_form.h"

namespace tavlon {

// The outcome of a game. Wins come in pairs, Black's even and White's the next odd value, at
// 0, 4, 8, 12, 16 and 20; 14, 15, 18 and 19 are not results.
enum class GameResult : uint8_t {
  BlackWin = 0,
  WhiteWin = 1,
  DrawByRepetition = 2,
  Error = 3,
  BlackWinByDeclaration = 4,
  WhiteWinByDeclaration = 5,
  DrawByMaxPlies = 6,
  Invalid = 7,
  BlackWinByForfeit = 8,
  WhiteWinByForfeit = 9,
  DrawByImpasse = 10,
  Paused = 11,
  BlackWinByIllegalMove = 12,
  WhiteWinByIllegalMove = 13,
  BlackWinByTimeout = 16,
  WhiteWinByTimeout = 17,
  BlackWinByTryRule = 20,
  WhiteWinByTryRule = 21,
};

// The result a byte holds, or nothing for a value that is no result.
std::optional<GameResult> game_result_from_value(uint8_t value);
// The result named by its member name (BLACK_WIN, DRAW_BY_IMPASSE, ...), ASCII letters in any
// case; nothing for any other text.
std::optional<GameResult> game_result_from_str(std::string_view name);
// The member name: "BLACK_WIN".
std::string_view member_name(GameResult result);
// Debug form, the variant name: "BlackWin".
std::string debug_string(GameResult result);

constexpr uint8_t value_of(GameResult result) { return static_cast<uint8_t>(result); }

// A multiple of 4 up to 20: rotated right by two bits within the byte, at most 5.
constexpr bool is_black_win(GameResult result) {
  const uint8_t v = value_of(result);
  return static_cast<uint8_t>(v >> 2 | v << 6) <= 5;
}
constexpr bool is_white_win(GameResult result) {
  const auto v = static_cast<uint8_t>(value_of(result) - 1);
  return static_cast<uint8_t>(v >> 2 | v << 6) <= 5;
}
constexpr bool is_win(GameResult result) { return is_black_win(result) || is_white_win(result); }
// 2, 6 and 10: bits of the mask 1092.
constexpr bool is_draw(GameResult result) { return value_of(result) <= 10 && (1092 >> value_of(result) & 1) != 0; }
constexpr bool is_win_by_declaration(GameResult result) { return (value_of(result) & ~1) == 4; }
constexpr bool is_win_by_try_rule(GameResult result) { return (value_of(result) & ~1) == 20; }

}  // namespace tavlon

template <>
struct std::formatter<tavlon::GameResult> : tavlon::ValueFormatter<tavlon::GameResult> {};
