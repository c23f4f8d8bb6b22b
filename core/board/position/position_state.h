#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "types/color.h"
#include "types/hand.h"
#include "types/piece.h"
#include "types/square.h"

namespace tavlon {

// The raw parts of a position: what the SFEN parser produces and what a position is built from.
struct PositionState {
  std::array<Hand, COLOR_NB> hands{};
  uint16_t ply = 0;
  std::array<Piece, SQ_NB> board{};
  Color side_to_move = BLACK;

  // SFEN text; the ply field (and the space before it) only when include_ply is true.
  std::string to_sfen(bool include_ply) const;

  friend bool operator==(const PositionState&, const PositionState&) = default;
};

}  // namespace tavlon
