#pragma once

#include "types/color.h"
#include "types/file.h"
#include "types/piece.h"
#include "types/square.h"

namespace tavlon {

// Ranks counted from c's last rank: 0 is rank a for Black and rank i for White.
constexpr int relative_rank(Color c, Square sq) { return c == BLACK ? rank_of(sq) : RANK_I - rank_of(sq); }

// The three ranks nearest c's last rank, where c's pieces may promote.
constexpr bool in_promotion_zone(Color c, Square sq) { return relative_rank(c, sq) <= 2; }

// A pawn or lance on c's last rank, a knight on its last two: it could never move again, so it
// may neither be dropped nor stay unpromoted there.
constexpr bool is_dead_square(Color c, PieceType pt, Square sq) {
  switch (pt) {
    case PAWN:
    case LANCE: return relative_rank(c, sq) == 0;
    case KNIGHT: return relative_rank(c, sq) <= 1;
    default: return false;
  }
}

}  // namespace tavlon
