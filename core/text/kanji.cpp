#include "text/kanji.h"

namespace tavlon {

std::string kanji_count(uint8_t count) {
  if (count >= 1 && count <= KANJI_NUMERALS.size()) return std::string(KANJI_NUMERALS[count - 1]);
  return std::to_string(count);
}

std::string kanji_number(uint32_t number) {
  if (number == 0 || number >= 100) return std::to_string(number);
  if (number <= KANJI_NUMERALS.size()) return std::string(KANJI_NUMERALS[number - 1]);
  std::string text;
  if (number >= 20) text += KANJI_NUMERALS[number / 10 - 1];
  text += KANJI_NUMERALS[9];
  if (number % 10 != 0) text += KANJI_NUMERALS[number % 10 - 1];
  return text;
}

}  // namespace tavlon
