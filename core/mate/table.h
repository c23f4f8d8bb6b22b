#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "types/color.h"

namespace tavlon {

// For every (escape pattern, drop pattern, dropping side): which kinds, dropped on some
// neighbour of the drop pattern, would cover every neighbour of the escape pattern. Bit k names
// HandPiece k; only lance, silver, bishop, rook and gold are ever set. A clear bit proves that no
// drop of that kind next to the king mates, which lets the search skip it with one read.
class MateTable {
 public:
  static constexpr std::size_t SIZE = 256 * 256 * COLOR_NB;

  // Built on the first call, then shared for the life of the process.
  static const MateTable& get();

  uint8_t kinds(uint8_t escape, uint8_t drop, Color side) const {
    return bytes_[escape * 512 + drop * 2 + side];
  }

 private:
  MateTable() { build(); }
  void build();

  std::array<uint8_t, SIZE> bytes_;
};

}  // namespace tavlon
