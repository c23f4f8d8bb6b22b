#include "text/kanji.h"

namespace tavlon {

std::string kanji_count(uint8_t count) {
  if (count >= 1 && count <= KANJI_NUMERALS.size()) return std::string(KANJI_NUMERALS[count - 1]);
  return std::to_string(count);
}

}  // namespace tavlon
