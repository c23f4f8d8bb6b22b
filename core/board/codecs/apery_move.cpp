#include "board/codecs/apery_move.h"

namespace tavlon {

std::optional<uint16_t> apery_move_from_usi(std::string_view text) {
  const std::optional<Move> move = Move::from_usi(text);
  if (!move) return std::nullopt;
  return to_apery(*move);
}

uint32_t apery_move32_from_move(const Position& position, Move move) {
  const uint32_t apery = to_apery(move);
  if (move.is_special() || move.is_drop() || move.to() >= SQ_NB || move.from() >= SQ_NB) return apery;
  return apery | static_cast<uint32_t>(type_of(position.piece_on(move.from()))) << 16 |
         static_cast<uint32_t>(position.piece_on(move.to()) & 0x0F) << 20;
}

}  // namespace tavlon
