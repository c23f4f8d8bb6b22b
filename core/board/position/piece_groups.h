#pragma once

#include <cstdint>

#include "types/piece.h"

namespace tavlon {

// Lance, knight, silver, gold and the four promoted minors: the pieces of the minor key.
inline constexpr uint16_t MINOR_TYPES = 0x1E9C;

constexpr bool is_minor(PieceType pt) { return (MINOR_TYPES >> pt & 1) != 0; }

// The kind a captured piece becomes in hand; none for kings, empty and type 15.
constexpr bool has_hand_kind(PieceType pt) { return demote(pt) >= PAWN && demote(pt) <= GOLD; }

}  // namespace tavlon
