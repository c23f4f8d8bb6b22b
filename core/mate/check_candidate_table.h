#pragma once

#include <array>
#include <cstdint>

#include "board/attack_tables.h"
#include "board/movegen/rank_sets.h"
#include "types/bitboard.h"
#include "types/color.h"
#include "types/piece.h"
#include "types/square.h"

namespace tavlon {

// The piece kinds the table filters; rooks and dragons reach a checking square from almost
// anywhere and are always taken as candidates.
enum CheckKind : uint8_t {
  CHECK_KIND_PAWN, CHECK_KIND_LANCE, CHECK_KIND_KNIGHT, CHECK_KIND_SILVER, CHECK_KIND_GOLD_LIKE,
  CHECK_KIND_BISHOP, CHECK_KIND_HORSE, CHECK_KIND_NB,
};

namespace check_candidate_detail {

// How each kind moves, and how it attacks once promoted (NO_PIECE_TYPE when it cannot promote).
inline constexpr std::array<PieceType, CHECK_KIND_NB> MOVER{PAWN, LANCE, KNIGHT, SILVER, GOLD, BISHOP, HORSE};
inline constexpr std::array<PieceType, CHECK_KIND_NB> PROMOTED_ATTACKER{GOLD, GOLD, GOLD, GOLD, NO_PIECE_TYPE,
                                                                        HORSE, NO_PIECE_TYPE};

// On an empty board a piece of side c moves from f to t exactly when a piece of the other side
// on t attacks f, so both steps of a candidate are attack sets taken for the other side.
constexpr Bitboard candidate_squares(Square king, CheckKind kind, Color c) {
  const Color other = ~c;
  const PieceType mover = MOVER[kind];
  const Bitboard zone = c == BLACK ? PROMOTION_ZONE<BLACK> : PROMOTION_ZONE<WHITE>;
  const Bitboard checking = attacks_from(mover, king, other, BB_EMPTY);
  // A lance that already attacks the king counts as well.
  Bitboard origins = kind == CHECK_KIND_LANCE ? checking : BB_EMPTY;
  for (const Square to : checking) origins |= attacks_from(mover, to, other, BB_EMPTY);
  if (PROMOTED_ATTACKER[kind] != NO_PIECE_TYPE) {
    for (const Square to : attacks_from(PROMOTED_ATTACKER[kind], king, other, BB_EMPTY)) {
      // A move promotes when its origin or its destination lies in the zone.
      const Bitboard from = attacks_from(mover, to, other, BB_EMPTY);
      origins |= zone.test(to) ? from : from & zone;
    }
  }
  return origins;
}

}  // namespace check_candidate_detail

// CHECK_CANDIDATES[king][kind][side]: every square from which a piece of that kind and side can,
// in one move over an empty board, reach a square from which it attacks the king, unpromoted or
// promoted where the move may promote. A piece elsewhere can never give a direct check.
inline constexpr auto CHECK_CANDIDATES = [] {
  std::array<std::array<std::array<Bitboard, COLOR_NB>, CHECK_KIND_NB>, SQ_NB> table{};
  for (int k = 0; k < SQ_NB; ++k) {
    for (int kind = 0; kind < CHECK_KIND_NB; ++kind) {
      for (const Color c : {BLACK, WHITE}) {
        table[k][kind][c] = check_candidate_detail::candidate_squares(Square(k), CheckKind(kind), c);
      }
    }
  }
  return table;
}();

}  // namespace tavlon
