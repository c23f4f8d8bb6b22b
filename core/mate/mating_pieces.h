#pragma once

#include <optional>

#include "board/position/position.h"
#include "mate/escapes.h"
#include "types/bitboard.h"
#include "types/color.h"
#include "types/square.h"

namespace tavlon {

// Which pieces of ours could mate, bounded before any move is generated. A mating move must
// check and leave no escape; the cover table tells from where a check by each kind attacks every
// open escape, and what our pieces reach and our hand holds tells whether a move can get to one of
// those squares with a check the defender cannot answer by taking the checker with a piece other
// than the king or by dropping a piece in its way. When none can, only a move that uncovers one of
// our lines onto the king or next to it (a discovered check, a piece lifted from between one of
// our sliders and an escape or a checker's square) could take escapes the moving piece does not:
// the pieces that could are the answer, and an empty set means nothing mates. None when no such
// bound holds (the king has no escape, or a check that takes every escape can be given): then
// every check is a candidate.
// Us must be the side to move and the position regular; the scan must be of this position and
// king, and `escapes` the neighbour pattern of its escapes.
template <Color Us>
std::optional<Bitboard> mating_pieces(const Position& position, Square king, const NeighborhoodScan<Us>& scan,
                                      uint8_t escapes);

}  // namespace tavlon
