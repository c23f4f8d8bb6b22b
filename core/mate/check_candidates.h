#pragma once

#include "board/movegen/move_list.h"
#include "board/position/position.h"
#include "mate/escapes.h"
#include "types/bitboard.h"
#include "types/square.h"

namespace tavlon {

// Appends the moves of the side to move that may give check: discovered checks first (each of
// our pieces that blocks a line to the enemy king, ascending), then direct checks by the other
// pieces (ascending), then checking drops by kind. Candidates need not be legal nor give check;
// nothing is appended when the opponent has no king.
void generate_check_candidates(const Position& position, MoveList& list);

// Receives candidates one at a time; returning true ends the generation.
class CandidateVisitor {
 public:
  virtual bool visit(Move move) = 0;

 protected:
  ~CandidateVisitor() = default;
};

// Hands the candidates above to the visitor in the same order, less those the cover proves leave
// the king an escape, until it asks to stop. Us must be the side to move and the position regular.
template <Color Us>
void visit_covering_check_candidates(const Position& position, const EscapeCover<Us>& cover,
                                     CandidateVisitor& visitor);

// Appends the direct checks against the enemy king of our piece on `from` to the squares of
// `targets`: promotions first, then plain moves, each in ascending order.
void generate_piece_check_candidates(const Position& position, Square from, const Bitboard& targets, MoveList& list);

}  // namespace tavlon
