#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavlon {

// Kanji numerals for 1 to 10 (index n - 1); ranks a to i read 一 to 九 in Japanese text.
inline constexpr std::array<std::string_view, 10> KANJI_NUMERALS{
    "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

// Full-width file digits for files 1 to 9 (index file - 1).
inline constexpr std::array<std::string_view, 9> FULLWIDTH_DIGITS{
    "１", "２", "３", "４", "５", "６", "７", "８", "９"};

// A count as a kanji numeral for 1 to 10, and as ASCII decimal digits for 0 and from 11 on
// ("0", "11", "18"), as the BOD, KIF and KI2 texts write hand counts.
std::string kanji_count(uint8_t count);

// A number as kanji numerals: 一 to 十, then 十一 ... 十八, 二十 ... 九十九; ASCII decimal digits
// from 100 on and for 0. KIF and KI2 hand lines write counts this way.
std::string kanji_number(uint32_t number);

}  // namespace tavlon
