#pragma once

#include <bit>
#include <cstdint>

#include "types/bitboard.h"
#include "types/square.h"

namespace tavlon {

// Calls f(square) for every square of the set in ascending order. Each word gets its own loop,
// which keeps the word choice out of the loop body.
template <class F>
inline void for_each_square(const Bitboard& bb, F&& f) {
  for (uint64_t w = bb.first(); w != 0; w &= w - 1) f(static_cast<Square>(std::countr_zero(w)));
  for (uint64_t w = bb.second(); w != 0; w &= w - 1) f(static_cast<Square>(63 + std::countr_zero(w)));
}

}  // namespace tavlon
