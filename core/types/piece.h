#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "types/color.h"
#include "types/text_form.h"

namespace tavlon {

// Types 1-6 promote by adding PROMOTED; gold and king neither promote nor demote. GOLD_LIKE is
// a class name for tables that move like a gold; no parser produces it.
enum PieceType : uint8_t {
  NO_PIECE_TYPE, PAWN, LANCE, KNIGHT, SILVER, BISHOP, ROOK, GOLD, KING,
  PRO_PAWN, PRO_LANCE, PRO_KNIGHT, PRO_SILVER, HORSE, DRAGON, GOLD_LIKE,
  PIECE_TYPE_NB,
};

inline constexpr uint8_t PROMOTED = 8;

// A piece is its type | colour << 4; 0 is the empty square.
enum Piece : uint8_t {
  NO_PIECE,
  B_PAWN = 1, B_LANCE, B_KNIGHT, B_SILVER, B_BISHOP, B_ROOK, B_GOLD, B_KING,
  B_PRO_PAWN, B_PRO_LANCE, B_PRO_KNIGHT, B_PRO_SILVER, B_HORSE, B_DRAGON,
  W_PAWN = 17, W_LANCE, W_KNIGHT, W_SILVER, W_BISHOP, W_ROOK, W_GOLD, W_KING,
  W_PRO_PAWN, W_PRO_LANCE, W_PRO_KNIGHT, W_PRO_SILVER, W_HORSE, W_DRAGON,
  PIECE_NB = 32,
};

// The kinds a hand can hold; hand piece k is piece type k + 1.
enum HandPiece : uint8_t {
  HAND_PAWN, HAND_LANCE, HAND_KNIGHT, HAND_SILVER, HAND_BISHOP, HAND_ROOK, HAND_GOLD,
  HAND_PIECE_NB,
};

constexpr bool is_promotable(PieceType pt) { return pt >= PAWN && pt <= ROOK; }
constexpr bool is_promoted(PieceType pt) { return pt >= PRO_PAWN; }
constexpr PieceType promote(PieceType pt) { return is_promotable(pt) ? PieceType(pt + PROMOTED) : pt; }
constexpr PieceType demote(PieceType pt) {
  return pt >= PRO_PAWN && pt <= DRAGON ? PieceType(pt - PROMOTED) : pt;
}

constexpr Piece make_piece(Color c, PieceType pt) { return Piece(pt | c << 4); }
constexpr PieceType type_of(Piece pc) { return PieceType(pc & 0x0F); }
constexpr Color color_of(Piece pc) { return Color(pc >> 4 & 1); }
constexpr Piece promote(Piece pc) { return is_promotable(type_of(pc)) ? Piece(pc + PROMOTED) : pc; }

// Callers pass types 1-7 (for a captured piece, its demoted type).
constexpr HandPiece to_hand_piece(PieceType pt) { return HandPiece(pt - 1); }
constexpr PieceType to_piece_type(HandPiece hp) { return PieceType(hp + 1); }

// USI piece-type letters P L N S B R G K and +P ... +R, upper case only.
std::expected<PieceType, std::string> piece_type_from_usi(std::string_view text);

// Display texts: the USI letters, "?" for types 0 and 15 (and anything else); a piece is
// lower-cased for White and a single space when empty.
std::string to_string(PieceType pt);
std::string to_string(Piece pc);

// Debug forms: PieceType(1), HandPiece(0).
std::string debug_string(PieceType pt);
std::string debug_string(HandPiece hp);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::PieceType> : tavlon::ValueFormatter<tavlon::PieceType> {};
template <>
struct std::formatter<tavlon::HandPiece> : tavlon::ValueFormatter<tavlon::HandPiece> {};
