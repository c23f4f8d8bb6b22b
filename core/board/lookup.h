#pragma once

#include <array>
#include <cstdint>
#include <source_location>

#include "types/bitboard.h"
#include "types/internal_error.h"
#include "types/square.h"

namespace tavlon {

// Slot 0 is the empty set; every pair of aligned squares with at least one square strictly
// between them has its own slot (784 pairs), named from both [a][b] and [b][a]. Row and column
// 81 name slot 0.
struct BetweenTable {
  static constexpr int SLOT_COUNT = 785;
  std::array<Bitboard, SLOT_COUNT> slots;
  std::array<std::array<uint16_t, SQ_NB + 1>, SQ_NB + 1> index;
};

// The direction in which one square lies from another: one bit per step, the codes rising with
// the step. DIR_NONE for the same square, unaligned squares and square 81.
enum Direction : int8_t {
  DIR_NONE = 0,
  DIR_M10 = 1,   // toward file 1 and rank a
  DIR_M9 = 2,    // toward file 1 on the rank
  DIR_M8 = 4,    // toward file 1 and rank i
  DIR_M1 = 8,    // toward rank a on the file
  DIR_P1 = 16,   // toward rank i on the file
  DIR_P8 = 32,   // toward file 9 and rank a
  DIR_P9 = 64,   // toward file 9 on the rank
  DIR_P10 = -128,  // toward file 9 and rank i
};
using DirectionTable = std::array<std::array<Direction, SQ_NB + 1>, SQ_NB + 1>;

// The four full lines through a square, the square included.
enum LineCode : uint8_t { LINE_DIAGONAL_10 = 0, LINE_RANK = 1, LINE_DIAGONAL_8 = 2, LINE_FILE = 3 };
using LineTable = std::array<std::array<Bitboard, 4>, SQ_NB>;

// Computed at compile time (lookup.cpp), so a lookup is a plain load with no first-use guard.
extern const BetweenTable BETWEEN_TABLE;
extern const DirectionTable DIRECTION_TABLE;
extern const LineTable LINE_TABLE;

inline const BetweenTable& between_table() { return BETWEEN_TABLE; }
inline const DirectionTable& direction_table() { return DIRECTION_TABLE; }
inline const LineTable& line_table() { return LINE_TABLE; }

namespace lookup_detail {

// Squares come from bitboards or from tested input; 81 is allowed and names the empty slot.
constexpr void check_square(Square sq, std::source_location location = std::source_location::current()) {
  debug_assert(sq <= SQ_NONE, "index out of range", location);
}

}  // namespace lookup_detail

// The squares strictly between a and b when they share a file, rank or diagonal; else empty.
inline Bitboard between_bb(Square a, Square b) {
  lookup_detail::check_square(a);
  lookup_detail::check_square(b);
  return BETWEEN_TABLE.slots[BETWEEN_TABLE.index[a][b]];
}

// True when a and b lie on one line through c and on the same side of c.
inline bool aligned(Square a, Square b, Square c) {
  lookup_detail::check_square(a);
  lookup_detail::check_square(c);
  const Direction from_a = DIRECTION_TABLE[a][c];
  if (from_a == DIR_NONE) return false;
  lookup_detail::check_square(b);
  return from_a == DIRECTION_TABLE[b][c];
}

// The line_table entry shared by two aligned squares.
constexpr LineCode line_code(Square a, Square b) {
  const int file_delta = file_of(b) - file_of(a);
  const int rank_delta = rank_of(b) - rank_of(a);
  if (file_delta == 0) return LINE_FILE;
  if (rank_delta == 0) return LINE_RANK;
  return (file_delta > 0) == (rank_delta > 0) ? LINE_DIAGONAL_10 : LINE_DIAGONAL_8;
}

}  // namespace tavlon
