#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "types/internal_error.h"

namespace tavlon {

// Kanji numerals for 1 to 10 (index n - 1); ranks a to i read 一 to 九 in Japanese text.
inline constexpr std::array<std::string_view, 10> KANJI_NUMERALS{
    "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

// Full-width file digits for files 1 to 9 (index file - 1).
inline constexpr std::array<std::string_view, 9> FULLWIDTH_DIGITS{
    "１", "２", "３", "４", "５", "６", "７", "８", "９"};

// Characters of three UTF-8 bytes (kanji, kana, full-width forms), found at the start of a text
// by comparing one number per character rather than its bytes.
template <std::size_t N>
class KanjiTable {
 public:
  constexpr explicit KanjiTable(std::span<const std::string_view, N> characters) {
    for (std::size_t i = 0; i < N; ++i) {
      if (characters[i].size() != 3) internal_error("a table character takes three bytes");
      keys_[i] = key(characters[i]);
    }
  }

  // The index of the character the text starts with, -1 when it starts with none of them.
  constexpr int find(std::string_view text) const {
    if (text.size() < 3) return -1;
    const uint32_t start = key(text);
    for (std::size_t i = 0; i < N; ++i) {
      if (keys_[i] == start) return static_cast<int>(i);
    }
    return -1;
  }

 private:
  static constexpr uint32_t key(std::string_view text) {
    return uint32_t{static_cast<unsigned char>(text[0])} << 16 | uint32_t{static_cast<unsigned char>(text[1])} << 8 |
           static_cast<unsigned char>(text[2]);
  }

  std::array<uint32_t, N> keys_{};
};

// The ranks a to i as KANJI_NUMERALS write them.
inline constexpr KanjiTable<9> KANJI_RANKS{std::span(KANJI_NUMERALS).first<9>()};

// A count as a kanji numeral for 1 to 10, and as ASCII decimal digits for 0 and from 11 on
// ("0", "11", "18"), as the BOD, KIF and KI2 texts write hand counts.
std::string kanji_count(uint8_t count);

// A number as kanji numerals: 一 to 十, then 十一 ... 十八, 二十 ... 九十九; ASCII decimal digits
// from 100 on and for 0. KIF and KI2 hand lines write counts this way.
std::string kanji_number(uint32_t number);

}  // namespace tavlon
