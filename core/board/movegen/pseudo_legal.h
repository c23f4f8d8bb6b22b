#pragma once

#include <cstdint>

#include "board/movegen/move_list.h"
#include "types/color.h"

namespace tavlon {

class Position;

// Reduced leaves out the non-promotions that always have a promoting twin: pawns into the zone,
// lances to the second-last rank, bishops and rooks wherever they may promote. Full adds them.
enum class PromotionChoice : uint8_t { Reduced, Full };

// Appends the pseudo-legal moves of C, which is to move and not in check: pieces move as their
// type allows and never onto their own side, but king safety and pins are not tested. The order
// is part of the contract: pawns, lances, knights, silvers, bishops and rooks, the gold-likes with
// king, horse and dragon, then drops; squares ascend in the same absolute order for both colours.
template <Color C, PromotionChoice P = PromotionChoice::Reduced>
void generate_non_evasions(const Position& pos, MoveList& list);

// Appends the pseudo-legal check evasions of C, which is to move: king steps off the checkers'
// lines, then (against a single checker) captures of it and interpositions in the same group order.
// Appends nothing when C is not in check.
template <Color C, PromotionChoice P = PromotionChoice::Reduced>
void generate_evasions(const Position& pos, MoveList& list);

// The side to move's pseudo-legal moves with the reduced choice: evasions when in check.
void generate_pseudo_legal_moves(const Position& pos, MoveList& list);

}  // namespace tavlon
