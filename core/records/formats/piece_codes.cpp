/*
 * Finds a code by scanning types PAWN to DRAGON, so empty text matches nothing.
 */
#include "records/formats/piece_codes.h"

namespace tavlon {

std::optional<PieceType> piece_type_from_csa(std::string_view code) {
  for (uint8_t pt = PAWN; pt <= DRAGON; ++pt) {
    if (CSA_PIECE_CODES[pt] == code) return PieceType(pt);
  }
  return std::nullopt;
}

}  // namespace tavlon
