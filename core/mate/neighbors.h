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

inline constexpr auto BOX_OF_PATTERN = [] {
  std::array<uint16_t, 256> table{};
  for (int pattern = 0; pattern < 256; ++pattern) {
    for (int k = 0; k < NEIGHBOR_NB; ++k) {
      if ((pattern >> k & 1) != 0) table[pattern] |= static_cast<uint16_t>(1u << box_bit(k));
    }
  }
  return table;
}();

inline constexpr auto PATTERN_OF_BOX = [] {
  std::array<uint8_t, 512> table{};
  for (int box = 0; box < 512; ++box) {
    for (int k = 0; k < NEIGHBOR_NB; ++k) {
      if ((box >> box_bit(k) & 1) != 0) table[box] |= static_cast<uint8_t>(1u << k);
    }
  }
  return table;
}();

// Where each file of a square's box lies in a Bitboard: the word (2 for a file off the board)
// and the bit of the box's rank delta 0 in it. Files never straddle the words, so a file's three
// box bits move as one shift; one more bit of shift keeps rank delta -1 of rank a at bit -1.
struct BoxFile {
  uint8_t word;
  uint8_t shift;
};

inline constexpr auto BOX_FILES = [] {
  std::array<std::array<BoxFile, 3>, SQ_NB> table{};
  for (int s = 0; s < SQ_NB; ++s) {
    for (int j = 0; j < 3; ++j) {
      const int file = file_of(Square(s)) + j - 1;
      if (file < 0 || file >= FILE_NB) {
        table[s][j] = {2, 0};
        continue;
      }
      const int word = file >= 7 ? 1 : 0;
      table[s][j] = {static_cast<uint8_t>(word), static_cast<uint8_t>(file * 9 - word * 63 + rank_of(Square(s)))};
    }
  }
  return table;
}();

}  // namespace neighbor_detail

// Bit k set when the neighbour of sq (0-80) in direction k is on the board and in bb.
constexpr uint8_t neighbor_pattern(const Bitboard& bb, Square sq) {
  using namespace neighbor_detail;
  const Bitboard near = bb & KING_ATTACKS[sq];
  const uint64_t words[3] = {near.first() << 1, near.second() << 1, 0};
  unsigned box = 0;
  for (int j = 0; j < 3; ++j) {
    const BoxFile file = BOX_FILES[sq][j];
    box |= static_cast<unsigned>(words[file.word] >> file.shift & 7) << (3 * j);
  }
  return PATTERN_OF_BOX[box];
}

// The neighbours of sq (0-80) in the directions of a pattern that lie on the board.
constexpr Bitboard neighbor_squares(uint8_t pattern, Square sq) {
  using namespace neighbor_detail;
  const unsigned box = BOX_OF_PATTERN[pattern];
  uint64_t words[3] = {0, 0, 0};
  for (int j = 0; j < 3; ++j) {
    const BoxFile file = BOX_FILES[sq][j];
    words[file.word] |= (uint64_t{box >> (3 * j) & 7} << file.shift) >> 1;
  }
  // A file's rank delta +1 below rank i lands on the next file's rank a.
  return Bitboard(words[0], words[1]) & KING_ATTACKS[sq];
}

}  // namespace tavlon
