#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "types/piece.h"
#include "types/square.h"

namespace tavlon {

// The squares whose board byte is not 0, bit i of the first word for squares 0 to 63 and of
// the second for squares 64 + i: found eight bytes at a time, for walks that visit only them.
inline std::array<uint64_t, 2> filled_squares(const std::array<Piece, SQ_NB>& board) {
  // One bit per byte of eight that is not 0, byte i at bit i: the top bit of each byte is set
  // when any bit of the byte is, and one multiplication gathers the eight top bits into a byte.
  const auto nonzero_bytes = [&board](uint32_t first) {
    uint64_t word = 0;
    std::memcpy(&word, &board[first], sizeof word);
    constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7F;
    const uint64_t tops = (((word & LOW7) + LOW7) | word) & ~LOW7;
    if constexpr (std::endian::native == std::endian::little) {
      return (tops >> 7) * 0x0102040810204080 >> 56;
    } else {
      return (std::byteswap(tops) >> 7) * 0x0102040810204080 >> 56;
    }
  };
  static_assert(SQ_NB == 81, "ten words of eight bytes and one byte");
  uint64_t low = 0;
  for (uint32_t i = 0; i < 8; ++i) low |= nonzero_bytes(8 * i) << (8 * i);
  const uint64_t high = nonzero_bytes(64) | nonzero_bytes(72) << 8 | uint64_t{board[80] != NO_PIECE} << 16;
  return {low, high};
}

}  // namespace tavlon
