#pragma once

#include <optional>

#include "board/position/position.h"
#include "mate/escapes.h"
#include "types/bitboard.h"
#include "types/color.h"
#include "types/square.h"

namespace tavlon {

// The MatingBound (escapes.h) of a position, or none when the king has no escape: then every check
// is a candidate. With no destination and no free piece, nothing mates. Us must be the side to
// move and the position regular; the scan must be of this position and king, and `escapes` the
// neighbour pattern of its escapes.
template <Color Us>
std::optional<MatingBound> mating_destinations(const Position& position, Square king, const NeighborhoodScan<Us>& scan,
                                               uint8_t escapes);

}  // namespace tavlon
