#pragma once

#include <array>
#include <cstdint>

#include "board/movegen/move_list.h"
#include "types/bitboard.h"
#include "types/color.h"
#include "types/hand.h"
#include "types/piece.h"

namespace tavlon {

class Position;

// The held non-pawn kinds of a hand as a six-bit mask: knight, lance, silver, gold, bishop, rook
// from bit 0 up. Knight and lance come first so that the kinds a restricted rank allows are
// always a tail of the row.
struct DropKindRow {
  std::array<PieceType, 6> kinds;
  uint8_t count;
  // Leading entries barred from the last rank (knight and lance) and from the second-last (knight).
  uint8_t skip_last;
  uint8_t skip_second;
};

inline constexpr std::array<PieceType, 6> DROP_KIND_ORDER{KNIGHT, LANCE, SILVER, GOLD, BISHOP, ROOK};

inline constexpr std::array<DropKindRow, 64> DROP_KIND_TABLE = [] {
  std::array<DropKindRow, 64> table{};
  for (unsigned mask = 0; mask < 64; ++mask) {
    DropKindRow& row = table[mask];
    for (unsigned bit = 0; bit < 6; ++bit) {
      if ((mask >> bit & 1) != 0) row.kinds[row.count++] = DROP_KIND_ORDER[bit];
    }
    row.skip_last = static_cast<uint8_t>((mask & 1) + (mask >> 1 & 1));
    row.skip_second = static_cast<uint8_t>(mask & 1);
  }
  return table;
}();

constexpr unsigned held_kinds_mask(Hand hand) {
  unsigned mask = 0;
  for (unsigned bit = 0; bit < 6; ++bit) {
    if (hand.has(to_hand_piece(DROP_KIND_ORDER[bit]))) mask |= 1u << bit;
  }
  return mask;
}

// Appends the pawn drops of C onto the targets (empty squares only): never on the last rank, on
// a file holding an unpromoted pawn of C, or where the pawn would give mate.
template <Color C>
void generate_pawn_drops(const Position& pos, MoveList& list, const Bitboard& targets, Hand hand);

// Appends the drops of every held non-pawn kind onto the targets, square by square in the kinds'
// fixed order; with a knight or lance held the last rank comes first, then the second-last, then
// the rest, each in ascending square order.
template <Color C>
void generate_piece_drops(MoveList& list, const Bitboard& targets, Hand hand);

}  // namespace tavlon
