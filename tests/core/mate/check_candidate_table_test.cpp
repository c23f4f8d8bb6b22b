/*
 * Recomputes the candidate table by brute force and demands equality for each king square, check
 * kind and colour. An origin counts if one move on an empty board leaves the piece, promoted or
 * not, attacking the king.
 */
#include <gtest/gtest.h>

#include "board/attack_tables.h"
#include "board/movegen/rank_sets.h"
#include "mate/check_candidate_table.h"

namespace tavlon {
namespace {

// Indexed by CheckKind, so the order must follow that enum.
constexpr PieceType MOVER[CHECK_KIND_NB] = {PAWN, LANCE, KNIGHT, SILVER, GOLD, BISHOP, HORSE};

bool in_zone(Color c, Square sq) { return (c == BLACK ? PROMOTION_ZONE<BLACK> : PROMOTION_ZONE<WHITE>).test(sq); }

// Walks the moves forward from each origin, where the table reasons backward from the king.
bool reaches_a_check(CheckKind kind, Color c, Square from, Square king) {
  const PieceType mover = MOVER[kind];
  // A lance facing the king from the next square may have no move that leaves it checking, yet it
  // counts because it already attacks the king.
  if (kind == CHECK_KIND_LANCE && attacks_from(LANCE, from, c, BB_EMPTY).test(king)) return true;
  for (const Square to : attacks_from(mover, from, c, BB_EMPTY)) {
    if (attacks_from(mover, to, c, BB_EMPTY).test(king)) return true;
    // Either end of the move in the zone is enough to promote.
    const bool may_promote = is_promotable(mover) && (in_zone(c, from) || in_zone(c, to));
    if (may_promote && attacks_from(promote(mover), to, c, BB_EMPTY).test(king)) return true;
  }
  return false;
}

TEST(CheckCandidateTable, HoldsExactlyTheOriginsThatReachACheckInOneMove) {
  for (int king = 0; king < SQ_NB; ++king) {
    for (int kind = 0; kind < CHECK_KIND_NB; ++kind) {
      for (const Color c : {BLACK, WHITE}) {
        Bitboard expected;
        for (int from = 0; from < SQ_NB; ++from) {
          if (reaches_a_check(CheckKind(kind), c, Square(from), Square(king))) expected.set(Square(from));
        }
        EXPECT_EQ(CHECK_CANDIDATES[king][kind][c], expected) << "king " << king << " kind " << kind << " side " << int{c};
      }
    }
  }
}

}  // namespace
}  // namespace tavlon
