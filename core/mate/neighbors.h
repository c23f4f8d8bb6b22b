#pragma once

#include <array>
#include <cstdint>

#include "board/attack_tables.h"
#include "types/bitboard.h"
#include "types/square.h"

namespace tavlon {

// The eight neighbours of a square, numbered by (file delta, rank delta): 0 is one rank toward
// rank a, then clockwise as seen from Black (toward file 9 first). Drop patterns and escape
// patterns of the mate table use this numbering.
inline constexpr int NEIGHBOR_NB = 8;
inline constexpr std::array<int8_t, NEIGHBOR_NB> NEIGHBOR_FILE_DELTA{0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr std::array<int8_t, NEIGHBOR_NB> NEIGHBOR_RANK_DELTA{-1, -1, 0, 1, 1, 1, 0, -1};

// NEIGHBOR_SQUARES[sq][k]: the neighbour of sq in direction k, SQ_NONE off the board.
inline constexpr auto NEIGHBOR_SQUARES = [] {
  std::array<std::array<Square, NEIGHBOR_NB>, SQ_NB> table{};
  for (int s = 0; s < SQ_NB; ++s) {
    for (int k = 0; k < NEIGHBOR_NB; ++k) {
      const int file = file_of(Square(s)) + NEIGHBOR_FILE_DELTA[k];
      const int rank = rank_of(Square(s)) + NEIGHBOR_RANK_DELTA[k];
      const bool on_board = file >= 0 && file < FILE_NB && rank >= 0 && rank < RANK_NB;
      table[s][k] = on_board ? make_square(File(file), Rank(rank)) : SQ_NONE;
    }
  }
  return table;
}();

namespace neighbor_detail {

// The direction number of a neighbour, indexed by its square minus the centre square plus 10
// (a step along a rank is 9 squares, along a file 1).
inline constexpr auto DIRECTION_OF_OFFSET = [] {
  std::array<uint8_t, 21> table{};
  for (int k = 0; k < NEIGHBOR_NB; ++k) table[NEIGHBOR_FILE_DELTA[k] * 9 + NEIGHBOR_RANK_DELTA[k] + 10] = static_cast<uint8_t>(k);
  return table;
}();

}  // namespace neighbor_detail

// Bit k set when the neighbour of sq (0-80) in direction k is on the board and in bb.
constexpr uint8_t neighbor_pattern(const Bitboard& bb, Square sq) {
  uint8_t pattern = 0;
  for (const Square neighbor : bb & KING_ATTACKS[sq]) {
    pattern |= static_cast<uint8_t>(1u << neighbor_detail::DIRECTION_OF_OFFSET[neighbor - sq + 10]);
  }
  return pattern;
}

}  // namespace tavlon
