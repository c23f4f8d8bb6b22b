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

// The 3x3 box around a square as nine bits, three per file from file delta -1 to +1, each file
// from rank delta -1 to +1; bit 4, the centre, stays clear.
constexpr int box_bit(int k) { return (NEIGHBOR_FILE_DELTA[k] + 1) * 3 + NEIGHBOR_RANK_DELTA[k] + 1; }

inline constexpr auto PATTERN_OF_BOX = [] {
  std::array<uint8_t, 512> table{};
  for (int box = 0; box < 512; ++box) {
    for (int k = 0; k < NEIGHBOR_NB; ++k) {
      if ((box >> box_bit(k) & 1) != 0) table[box] |= static_cast<uint8_t>(1u << k);
    }
  }
  return table;
}();

// A square's box read from a Bitboard in one shift. The box's three files lie, nine bits apart,
// in one 64-bit view: the first word for a square on files 1 to 5, else a view starting at file 5
// (squares 36 to 80). `shift` is the view's bit of the box's first bit plus ten, so that a box
// reaching past file 1 or rank a still has a shift of zero or more; the bits such a box reads
// off the board, and the squares that wrap past rank i, are masked away by `on_board`.
struct BoxPlace {
  bool high;
  uint8_t shift;
  uint16_t on_board;
};

inline constexpr int HIGH_VIEW_FIRST = 36;

inline constexpr auto BOX_PLACES = [] {
  std::array<BoxPlace, SQ_NB> table{};
  for (int s = 0; s < SQ_NB; ++s) {
    const bool high = file_of(Square(s)) >= 5;
    const int first = (file_of(Square(s)) - 1) * 9 + rank_of(Square(s)) - 1 - (high ? HIGH_VIEW_FIRST : 0);
    table[s].high = high;
    table[s].shift = static_cast<uint8_t>(first + 10);
    for (int k = 0; k < NEIGHBOR_NB; ++k) {
      if (NEIGHBOR_SQUARES[s][k] != SQ_NONE) table[s].on_board |= static_cast<uint16_t>(1u << box_bit(k));
    }
  }
  return table;
}();

}  // namespace neighbor_detail

// Bit k set when the neighbour of sq (0-80) in direction k is on the board and in bb.
constexpr uint8_t neighbor_pattern(const Bitboard& bb, Square sq) {
  using namespace neighbor_detail;
  const BoxPlace place = BOX_PLACES[sq];
  const uint64_t view =
      place.high ? bb.first() >> HIGH_VIEW_FIRST | bb.second() << (63 - HIGH_VIEW_FIRST) : bb.first();
  const uint64_t bits = (view << 10) >> place.shift;
  const auto box = static_cast<unsigned>((bits & 7) | (bits >> 6 & 0x38) | (bits >> 12 & 0x1C0));
  return PATTERN_OF_BOX[box & place.on_board];
}

}  // namespace tavlon
