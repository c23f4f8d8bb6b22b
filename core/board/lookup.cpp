/*
 * Builds at compile time the three geometry tables that the inline lookups in the header read.
 * line_step reduces a pair of squares to one index step, nine per file plus one per rank. The
 * between builder walks that step, and the direction builder turns it into a one-bit code. The
 * line table instead joins precomputed rays.
 */
#include "board/lookup.h"

#include "board/attack_tables.h"

namespace tavlon {

namespace {

constexpr int sign(int x) { return (x > 0) - (x < 0); }
constexpr int magnitude(int x) { return x < 0 ? -x : x; }

// The square step from a toward b along a shared line, or 0 when they share none.
constexpr int line_step(Square a, Square b) {
  const int file_delta = file_of(b) - file_of(a);
  const int rank_delta = rank_of(b) - rank_of(a);
  if (a == b) return 0;
  if (file_delta == 0) return sign(rank_delta);
  if (rank_delta == 0) return 9 * sign(file_delta);
  if (magnitude(file_delta) == magnitude(rank_delta)) return 9 * sign(file_delta) + sign(rank_delta);
  return 0;
}

constexpr Direction direction_of_step(int step) {
  switch (step) {
    case -10: return DIR_M10;
    case -9: return DIR_M9;
    case -8: return DIR_M8;
    case -1: return DIR_M1;
    case 1: return DIR_P1;
    case 8: return DIR_P8;
    case 9: return DIR_P9;
    case 10: return DIR_P10;
    default: return DIR_NONE;
  }
}

constexpr BetweenTable build_between_table() {
  BetweenTable table{};
  int slot = 0;
  for (int a = 0; a < SQ_NB; ++a) {
    for (int b = a + 1; b < SQ_NB; ++b) {
      const int step = line_step(Square(a), Square(b));
      // A zero step would keep the walk below from ever reaching b.
      if (step == 0) continue;
      Bitboard between;
      // Since b > a the step is positive and lands exactly on b: from 0 to 20 it is 10, leaving
      // only square 10.
      for (int s = a + step; s != b; s += step) between.set(Square(s));
      if (between.empty()) continue;  // adjacent squares
      // Incrementing first keeps slot 0 empty for all pairs skipped above.
      ++slot;
      table.slots[slot] = between;
      table.index[a][b] = table.index[b][a] = static_cast<uint16_t>(slot);
    }
  }
  return table;
}

constexpr DirectionTable build_direction_table() {
  DirectionTable table{};
  // Row and column 81 are not visited and keep the zero value, DIR_NONE.
  for (int a = 0; a < SQ_NB; ++a) {
    for (int b = 0; b < SQ_NB; ++b) table[a][b] = direction_of_step(line_step(Square(a), Square(b)));
  }
  return table;
}

constexpr LineTable build_line_table() {
  LineTable table{};
  for (int s = 0; s < SQ_NB; ++s) {
    const Bitboard self = square_bb(Square(s));
    table[s][LINE_DIAGONAL_10] = self | DIAGONAL_RAYS[s][1] | DIAGONAL_RAYS[s][3];
    table[s][LINE_RANK] = self | ROOK_RAYS[s][1] | ROOK_RAYS[s][3];
    table[s][LINE_DIAGONAL_8] = self | DIAGONAL_RAYS[s][0] | DIAGONAL_RAYS[s][2];
    table[s][LINE_FILE] = self | ROOK_RAYS[s][0] | ROOK_RAYS[s][2];
  }
  return table;
}

}  // namespace

// constinit rejects the build if the initialiser cannot run at compile time.
constinit const BetweenTable BETWEEN_TABLE = build_between_table();
constinit const DirectionTable DIRECTION_TABLE = build_direction_table();
constinit const LineTable LINE_TABLE = build_line_table();

}  // namespace tavlon
