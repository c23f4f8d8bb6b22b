#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "board/movegen/move_list.h"
#include "board/position/position.h"
#include "types/moves.h"

namespace tavlon {

// The order in which sbinpack numbers the legal moves of a position. Nine fields compared in
// turn: drop, capture, promotion, piece order, destination rank and file order, origin rank and
// file order (seen from the mover), then the 16-bit move. They are packed into one integer with
// the widened move's piece below them, so that comparing keys compares the fields.
struct MoveSortKey {
  std::uint64_t packed;

  static MoveSortKey of(const Position& position, Move32 move);
  Move32 move() const {
    return Move32(static_cast<std::uint32_t>((packed >> 5 & 0xFFFF) | (packed & 0x1F) << 16));
  }

  friend constexpr auto operator<=>(MoveSortKey, MoveSortKey) = default;
};

// The legal moves of a position with their keys, in generation order. Finding one move's index
// or the move at an index needs no full sort: a count of smaller keys, or a selection.
class KeyedLegalMoves {
 public:
  explicit KeyedLegalMoves(const Position& position);

  std::size_t size() const { return count_; }
  // The index of the move in the canonical order, comparing all 32 bits; nothing when the move
  // is not one of the legal moves.
  std::optional<std::size_t> index_of(Move32 move) const;
  // The move at that index of the canonical order; the index must be below size(). Reorders
  // the keys.
  Move32 at(std::size_t index);
  // Sorts the keys and hands out the moves in canonical order.
  std::span<const MoveSortKey> sorted();

 private:
  MoveSortKey keys_[MoveList::CAPACITY];
  std::size_t count_ = 0;
};

// Every legal move of the side to move, widened, in ascending MoveSortKey order.
class SortedLegalMoves {
 public:
  explicit SortedLegalMoves(const Position& position) : keyed_(position), sorted_(keyed_.sorted()) {}
  // The span points into this object.
  SortedLegalMoves(const SortedLegalMoves&) = delete;
  SortedLegalMoves& operator=(const SortedLegalMoves&) = delete;

  std::size_t size() const { return sorted_.size(); }
  Move32 operator[](std::size_t i) const { return sorted_[i].move(); }

 private:
  KeyedLegalMoves keyed_;
  std::span<const MoveSortKey> sorted_;
};

inline SortedLegalMoves sorted_legal_moves(const Position& position) { return SortedLegalMoves(position); }

}  // namespace tavlon
