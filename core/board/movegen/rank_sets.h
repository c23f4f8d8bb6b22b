#pragma once

#include <array>
#include <cstdint>

#include "types/bitboard.h"
#include "types/color.h"
#include "types/promotion.h"
#include "types/square.h"

namespace tavlon {

// Ranks counted from a side's last rank: 0 is its last rank (rank a for Black, rank i for White),
// 2 the zone rank farthest from it, 3 and above lie outside the promotion zone.
template <Color C>
inline constexpr std::array<uint8_t, SQ_NB> RELATIVE_RANK = [] {
  std::array<uint8_t, SQ_NB> table{};
  for (int s = 0; s < SQ_NB; ++s) table[s] = static_cast<uint8_t>(relative_rank(C, Square(s)));
  return table;
}();

// The squares whose relative rank lies in [nearest, farthest].
template <Color C>
constexpr Bitboard relative_ranks(uint8_t nearest, uint8_t farthest) {
  Bitboard bb;
  for (int s = 0; s < SQ_NB; ++s) {
    if (RELATIVE_RANK<C>[s] >= nearest && RELATIVE_RANK<C>[s] <= farthest) bb.set(Square(s));
  }
  return bb;
}

template <Color C> inline constexpr Bitboard PROMOTION_ZONE = relative_ranks<C>(0, 2);
template <Color C> inline constexpr Bitboard OUTSIDE_ZONE = relative_ranks<C>(3, 8);
template <Color C> inline constexpr Bitboard LAST_RANK = relative_ranks<C>(0, 0);
template <Color C> inline constexpr Bitboard SECOND_LAST_RANK = relative_ranks<C>(1, 1);
// Neither of the last two ranks.
template <Color C> inline constexpr Bitboard BELOW_LAST_TWO = relative_ranks<C>(2, 8);
template <Color C> inline constexpr Bitboard BELOW_LAST_RANK = relative_ranks<C>(1, 8);

}  // namespace tavlon
