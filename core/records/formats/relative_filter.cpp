#include "records/formats/relative_filter.h"

#include <algorithm>

namespace tavlon {

namespace {

// Files and ranks seen from the mover: White's squares are turned with the board.
int mover_file(Square sq, Color us) { return (us == BLACK ? sq : SQ_9I - sq) / 9; }
int mover_rank(Square sq, Color us) { return (us == BLACK ? sq : SQ_9I - sq) % 9; }

// 左 and 右 for a horse or a dragon: among several, the pieces on the file furthest to that side;
// alone, a piece on that side of the destination or on its file.
Bitboard furthest_to_side(Bitboard candidates, Square to, Color us, RelativeWord word) {
  const bool left = word == RelativeWord::Left;
  Bitboard kept;
  if (!candidates.more_than_one()) {
    const int to_file = mover_file(to, us);
    for (const Square sq : candidates) {
      if (left ? mover_file(sq, us) >= to_file : mover_file(sq, us) <= to_file) kept.set(sq);
    }
    return kept;
  }
  int furthest = left ? 0 : 8;
  for (const Square sq : candidates) {
    furthest = left ? std::max(furthest, mover_file(sq, us)) : std::min(furthest, mover_file(sq, us));
  }
  for (const Square sq : candidates) {
    if (mover_file(sq, us) == furthest) kept.set(sq);
  }
  return kept;
}

}  // namespace

RelativeWord movement_word(Square from, Square to, Color us) {
  const int from_rank = mover_rank(from, us), to_rank = mover_rank(to, us);
  return from_rank > to_rank ? RelativeWord::Up : from_rank == to_rank ? RelativeWord::Sideways : RelativeWord::Down;
}

std::optional<RelativeWord> side_word(Square from, Square to, Color us) {
  const int from_file = mover_file(from, us), to_file = mover_file(to, us);
  if (from_file > to_file) return RelativeWord::Left;
  if (from_file < to_file) return RelativeWord::Right;
  if (movement_word(from, to, us) == RelativeWord::Up) return RelativeWord::Straight;
  return std::nullopt;
}

Bitboard named_candidates(Bitboard candidates, Square to, Color us, PieceType pt, RelativeQualifier words) {
  if (words.movement) {
    Bitboard kept;
    for (const Square sq : candidates) {
      if (movement_word(sq, to, us) == *words.movement) kept.set(sq);
    }
    candidates = kept;
  }
  if (!words.position) return candidates;
  if ((pt == HORSE || pt == DRAGON) && *words.position != RelativeWord::Straight) {
    return furthest_to_side(candidates, to, us, *words.position);
  }
  Bitboard kept;
  for (const Square sq : candidates) {
    if (side_word(sq, to, us) == words.position) kept.set(sq);
  }
  return kept;
}

}  // namespace tavlon
