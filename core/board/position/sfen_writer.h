#pragma once

#include <array>
#include <string>

#include "types/color.h"
#include "types/hand.h"
#include "types/piece.h"
#include "types/square.h"

namespace tavlon {

// The hand field without the dash for empty hands: Black's then White's pieces, rook first and
// pawn last, a count before the letter when above 1 (R2P3p).
std::string hands_to_sfen(Hand black, Hand white);

// The first three SFEN fields: board, turn and hands (a dash when both are empty).
std::string sfen_without_ply(const std::array<Piece, SQ_NB>& board, Color side_to_move,
                             const std::array<Hand, COLOR_NB>& hands);

}  // namespace tavlon
