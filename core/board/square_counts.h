#pragma once

#include <cstdint>

#include "types/bitboard.h"

namespace tavlon {

// Counting tests without a population count: the portable build has no popcnt instruction, so
// Bitboard::popcount is a library call, too slow for the per-move paths.
constexpr bool more_than_one(const Bitboard& bb) {
  const uint64_t first = bb.first();
  const uint64_t second = bb.second();
  return ((first & (first - 1)) | (second & (second - 1))) != 0 || (first != 0 && second != 0);
}

constexpr bool exactly_one(const Bitboard& bb) { return bb.any() && !more_than_one(bb); }

}  // namespace tavlon
