#pragma once

#include "board/movegen/rank_sets.h"
#include "types/color.h"
#include "types/hand.h"
#include "types/square.h"

namespace tavlon {

// Whether the side holding `hand` may drop a piece other than a pawn on the empty square sq: a
// gold, silver, bishop or rook anywhere, a lance short of its last rank, a knight short of its last
// two. Whether a pawn may also depends on the pawns of its file and on what it would attack.
template <Color Them>
constexpr bool can_drop_piece_on(Hand hand, Square sq) {
  if (hand.has(HAND_SILVER) || hand.has(HAND_BISHOP) || hand.has(HAND_ROOK) || hand.has(HAND_GOLD)) return true;
  const uint8_t rank = RELATIVE_RANK<Them>[sq];
  return (rank != 0 && hand.has(HAND_LANCE)) || (rank >= 2 && hand.has(HAND_KNIGHT));
}

}  // namespace tavlon
