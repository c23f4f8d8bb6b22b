#pragma once

#include <array>
#include <cstdint>

namespace tavlon {

// The policy label space: 27 classes of 81 destinations seen from the mover. Classes 0-9 are
// board moves by direction, 10-19 the same with promotion, 20-26 drops of piece types 1-7.
inline constexpr std::uint16_t MOVE_LABEL_COUNT = 2187;
inline constexpr std::uint16_t COMPACT_MOVE_LABEL_COUNT = 1496;
inline constexpr int LABEL_SQUARES = 81;
inline constexpr int PROMOTION_LABEL_CLASS_OFFSET = 10;
inline constexpr int FIRST_DROP_LABEL_CLASS = 20;

// Squares here are already rotated to the mover's view: file index = sq / 9, rank index =
// sq % 9, and rank index 0 is the mover's farthest rank.
constexpr int label_file(int sq) { return sq / 9; }
constexpr int label_rank(int sq) { return sq % 9; }

// The direction class (0-9) of a board move from `origin` to `destination`. The tests run in
// a fixed order (the knight jumps before the general forward diagonals), and the class depends
// on the two squares only, never on the piece.
constexpr int direction_class(int origin, int destination) {
  const int df = label_file(origin) - label_file(destination);
  const int dr = label_rank(destination) - label_rank(origin);
  if (df == 0 && dr < 0) return 0;
  if (dr == -2 && df == -1) return 8;
  if (dr == -2 && df == 1) return 9;
  if (dr < 0) return df < 0 ? 1 : 2;
  if (dr == 0) return df < 0 ? 3 : df > 0 ? 4 : 7;
  if (df == 0) return 5;
  return df < 0 ? 6 : 7;
}

// One entry of the label-to-compact table: whether the label is structurally valid, and its
// compact label (0 when it is not).
struct CompactLabelEntry {
  std::uint16_t present;
  std::uint16_t compact;
};

extern const std::array<CompactLabelEntry, MOVE_LABEL_COUNT> MOVE_LABEL_TO_COMPACT;
extern const std::array<std::uint16_t, COMPACT_MOVE_LABEL_COUNT> COMPACT_TO_MOVE_LABEL;

}  // namespace tavlon
