#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "types/internal_error.h"
#include "types/piece.h"
#include "types/square.h"
#include "types/text_form.h"

namespace tavlon {

// 16-bit move: destination in bits 0-6, origin in bits 7-13 (for a drop the dropped piece
// type 1-7), bit 14 drop, bit 15 promotion.
class Move {
 public:
  static constexpr uint16_t DROP_FLAG = 0x4000;
  static constexpr uint16_t PROMOTE_FLAG = 0x8000;

  constexpr Move() = default;
  constexpr explicit Move(uint16_t raw) : raw_(raw) {}

  static constexpr Move new_normal(Square from, Square to) { return Move(static_cast<uint16_t>(from << 7 | to)); }
  static constexpr Move new_promote(Square from, Square to) {
    if (from >= 128) internal_error("from square index");
    if (to >= 128) internal_error("to square index");
    return Move(static_cast<uint16_t>(from << 7 | to | PROMOTE_FLAG));
  }
  static constexpr Move new_drop(PieceType pt, Square to) {
    return Move(static_cast<uint16_t>(DROP_FLAG | pt << 7 | to));
  }

  // USI move text (7g7f, 8h2b+, P*5e, and the words win, resign, null, 0000, none); nothing
  // when the text is not a move.
  static std::optional<Move> from_usi(std::string_view text);
  // The USI text; special values print as "none", "null", "resign", "win" and "" (MOVE_END),
  // and a value whose squares or dropped type cannot be printed gives "".
  std::string to_usi() const;

  constexpr uint16_t raw() const { return raw_; }
  constexpr Square to() const { return Square(raw_ & 0x7F); }
  constexpr Square from() const { return Square(raw_ >> 7 & 0x7F); }
  constexpr PieceType dropped_piece() const { return PieceType(raw_ >> 7 & 0x7F); }
  constexpr bool is_drop() const { return (raw_ & DROP_FLAG) != 0; }
  constexpr bool is_promotion() const { return (raw_ & PROMOTE_FLAG) != 0; }

  // The five special values are n * 129 (origin = destination = n) for n = 0..4.
  constexpr bool is_special() const { return raw_ <= 4 * 129 && raw_ % 129 == 0; }
  // Not special, destination on the board, and an origin on the board or a droppable type.
  constexpr bool is_normal() const {
    if (is_special() || to() >= SQ_NB) return false;
    const uint8_t origin = raw_ >> 7 & 0x7F;
    return is_drop() ? origin >= PAWN && origin <= GOLD : origin < SQ_NB;
  }

  friend constexpr bool operator==(Move, Move) = default;

 private:
  uint16_t raw_ = 0;
};

inline constexpr Move MOVE_NONE{0};
inline constexpr Move MOVE_NULL{129};
inline constexpr Move MOVE_RESIGN{258};
inline constexpr Move MOVE_WIN{387};
inline constexpr Move MOVE_END{516};

// 32-bit move: a Move in bits 0-15 and the piece standing on the destination after the move
// (with its colour, promoted when promoting) in bits 16-20. Only a position can widen a Move.
class Move32 {
 public:
  constexpr Move32() = default;
  constexpr explicit Move32(uint32_t raw) : raw_(raw) {}
  constexpr Move32(Move move, Piece piece_after_move)
      : raw_(move.raw() | static_cast<uint32_t>(piece_after_move & 0x1F) << 16) {}

  static constexpr Move32 new_normal(Square from, Square to, Piece piece) {
    check_parts(from, piece);
    return Move32(Move::new_normal(from, to), piece);
  }
  // The piece is promoted here when its type can promote.
  static constexpr Move32 new_promote(Square from, Square to, Piece piece) {
    check_parts(from, piece);
    return Move32(Move(static_cast<uint16_t>(from << 7 | to | Move::PROMOTE_FLAG)), promote(piece));
  }

  constexpr uint32_t raw() const { return raw_; }
  constexpr Move move() const { return Move(static_cast<uint16_t>(raw_)); }
  constexpr Piece piece_after_move() const { return Piece(raw_ >> 16 & 0x1F); }
  constexpr Square to() const { return move().to(); }
  constexpr Square from() const { return move().from(); }
  constexpr PieceType dropped_piece() const { return move().dropped_piece(); }
  constexpr bool is_drop() const { return move().is_drop(); }
  constexpr bool is_promotion() const { return move().is_promotion(); }

  friend constexpr bool operator==(Move32, Move32) = default;

 private:
  static constexpr void check_parts(Square from, Piece piece) {
    if (from >= 128) internal_error("from square index");
    if (piece >= 128) internal_error("piece index fits in u8");
  }

  uint32_t raw_ = 0;
};

// Display of a Move is its USI text; Move32 has only the Debug form Move32(12345).
std::string to_string(Move move);
std::string debug_string(Move32 move);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::Move> : tavlon::ValueFormatter<tavlon::Move> {};
template <>
struct std::formatter<tavlon::Move32> : tavlon::ValueFormatter<tavlon::Move32> {};
