#pragma once

#include <array>
#include <cstdint>

#include "board/state_info.h"
#include "board/zobrist.h"
#include "types/piece.h"
#include "types/square.h"

namespace tavlon {

// Material values by piece type; a held piece counts the value of its type.
inline constexpr std::array<int32_t, PIECE_TYPE_NB> PIECE_VALUES{
    0, 90, 315, 405, 495, 855, 990, 540, 15000, 540, 540, 540, 540, 945, 1395, 0,
};

// The material value seen from Black, by piece: a table, so summing a board takes no branch on
// the colour.
inline constexpr std::array<int32_t, PIECE_NB> SIGNED_PIECE_VALUES = [] {
  std::array<int32_t, PIECE_NB> values{};
  for (int p = 0; p < PIECE_NB; ++p) {
    const auto piece = Piece(p);
    values[p] = color_of(piece) == BLACK ? PIECE_VALUES[type_of(piece)] : -PIECE_VALUES[type_of(piece)];
  }
  return values;
}();

constexpr int32_t signed_value(Piece piece) { return SIGNED_PIECE_VALUES[piece]; }

// Lance, knight, silver, gold and the four promoted minors: the pieces of the minor key.
inline constexpr uint16_t MINOR_TYPES = 0x1E9C;

constexpr bool is_minor(PieceType pt) { return (MINOR_TYPES >> pt & 1) != 0; }

// The kind a captured piece becomes in hand; none for kings, empty and type 15.
constexpr bool has_hand_kind(PieceType pt) { return demote(pt) >= PAWN && demote(pt) <= GOLD; }

// Adds or removes (the same XOR) one piece on one square, given by its key, in the keys of the
// piece groups; a piece moving without promoting toggles the XOR of its keys on both squares.
// Written without branches on the piece: set-up runs it on every square, empty ones included
// (piece 0 has zero keys).
// Keys takes a StateInfo or anything else with the three key fields (set-up sums in locals).
template <class Keys>
inline void toggle_group_keys(Keys& st, Piece piece, uint64_t key) {
  const PieceType type = type_of(piece);
  const uint64_t pawn = type == PAWN ? ~uint64_t{0} : 0;
  st.pawn_key ^= key & pawn;
  st.non_pawn_key[color_of(piece)] ^= key & ~pawn;
  st.minor_key ^= key & (uint64_t{0} - static_cast<uint64_t>(is_minor(type)));
}

template <class Keys>
inline void toggle_group_keys(Keys& st, Piece piece, Square sq) {
  toggle_group_keys(st, piece, ZOBRIST_PSQ[piece][sq]);
}

}  // namespace tavlon
