#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "board/position/position.h"
#include "types/moves.h"

namespace tavlon {

// The Apery 16-bit move: destination in bits 0-6, origin in bits 7-13 with a drop written as
// the dropped type plus 80 (81-87), promotion in bit 14, no drop flag. The special moves are
// their own Apery form.
constexpr uint16_t to_apery(Move move) {
  const uint32_t m = move.raw();
  const uint32_t drop_offset = move.is_drop() ? 80u << 7 : 0u;
  return static_cast<uint16_t>((m & 0x7F) | ((m & 0x3F80) + drop_offset) | (m >> 1 & 0x4000));
}

// The Move form of an Apery 16-bit move (bit 15 is not part of the move): an origin of 81 or
// more becomes a drop of type origin - 80, bit 14 the promotion flag.
constexpr Move move_from_apery(uint16_t apery) {
  const uint32_t origin = apery >> 7 & 0x7F;
  const uint32_t promotion = (apery & 0x4000u) << 1;
  const uint32_t to = apery & 0x7Fu;
  if (origin < SQ_NB) return Move(static_cast<uint16_t>(to | origin << 7 | promotion));
  return Move(static_cast<uint16_t>(to | (origin - SQ_NB + 1) << 7 | Move::DROP_FLAG | promotion));
}

// The Apery form of a USI move text; none when the text is not a USI move.
std::optional<uint16_t> apery_move_from_usi(std::string_view text);

// The Apery 32-bit form: for a board move with both squares on the board, the 16-bit form plus
// the type of the piece on the origin (bits 16-19) and the low four bits of the piece on the
// destination (bits 20-23); the 16-bit form alone otherwise. The position supplies both pieces.
uint32_t apery_move32_from_move(const Position& position, Move move);

}  // namespace tavlon
