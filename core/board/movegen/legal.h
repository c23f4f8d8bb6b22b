#pragma once

#include "board/movegen/move_list.h"
#include "board/movegen/pseudo_legal.h"
#include "types/color.h"

namespace tavlon {

class Position;

// Removes in place every move of C (to move) that leaves C's king attacked: a king step onto an
// attacked square or a pinned piece leaving its line. A removed entry's slot takes the list's
// last entry, which is examined next, so the survivors keep generation order only up to that.
template <Color C>
void filter_legal_moves(const Position& pos, MoveList& list);

// Fills an empty list with the legal moves of C (to move) in generation order as the filter leaves
// it: the evasions when in check, else the non-evasions. The full choice lists every legal
// non-promotion; the reduced one has a legal move exactly when the full one has.
template <Color C, PromotionChoice P = PromotionChoice::Full>
void generate_legal_moves(const Position& pos, MoveList& list);

// The same for the side to move.
void generate_legal_moves(const Position& pos, MoveList& list);
MoveList generate_all_legal_moves(const Position& pos);

// True when the side to move has no legal move, whether in check or not.
bool is_mated(const Position& pos);

}  // namespace tavlon
