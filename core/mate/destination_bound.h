#pragma once

#include <optional>

#include "board/position/position.h"
#include "mate/escapes.h"
#include "types/bitboard.h"
#include "types/color.h"
#include "types/square.h"

namespace tavlon {

// The squares on which a move of ours that mates could end, bounded before any move is
// generated: a mating move must check and leave no escape, and the cover table tells from where
// a check by each kind attacks every open escape; what our pieces reach and our hand holds tells
// which of those squares a move can get to. An empty set proves that nothing mates. No bound
// (nullopt) when the king has no escape, or when a move could uncover one of our lines onto the
// king or next to it (discovered checks, a piece lifted from between one of our sliders and an
// escape or a checker's square): such a move may take escapes the moving piece does not. Us must
// be the side to move and the position regular; the scan must be of this position and king, and
// `escapes` the neighbour pattern of its escapes.
template <Color Us>
std::optional<Bitboard> mating_destinations(const Position& position, Square king, const NeighborhoodScan<Us>& scan,
                                            uint8_t escapes);

}  // namespace tavlon
