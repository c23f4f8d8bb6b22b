#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "types/moves.h"

namespace tavlon {

// The moves one generation produces, on the caller's stack. No position can overrun it: every
// square holds either a piece with at most 32 moves or an empty square with at most 7 drops.
class MoveList {
 public:
  static constexpr std::size_t CAPACITY = 32 * SQ_NB;

  // Leaves the buffer unwritten: a list is made at every node of a search.
  MoveList() noexcept {}
  // Only the held moves are copied; entries past the count are never read.
  MoveList(const MoveList& other) noexcept : count_(other.count_) {
    std::copy_n(other.moves_, count_, moves_);
  }
  MoveList& operator=(const MoveList& other) noexcept {
    count_ = other.count_;
    std::copy_n(other.moves_, count_, moves_);
    return *this;
  }

  std::size_t size() const { return static_cast<std::size_t>(count_); }
  bool empty() const { return count_ == 0; }
  Move operator[](std::size_t i) const { return moves_[i]; }
  const Move* begin() const { return moves_; }
  const Move* end() const { return moves_ + count_; }
  Move* begin() { return moves_; }
  Move* end() { return moves_ + count_; }

  void push_back(Move move) { moves_[count_++] = move; }

  // Generators write through a cursor and commit the new end once, keeping the count out of
  // memory inside their loops.
  Move* end_cursor() { return moves_ + count_; }
  void set_end(const Move* cursor) { count_ = static_cast<uint64_t>(cursor - moves_); }

  // The legality filter removes an entry by moving the last one into its slot.
  void swap_remove(std::size_t i) { moves_[i] = moves_[--count_]; }

 private:
  // Plain storage, left uninitialised by the constructor; Move itself would zero every slot.
  union {
    Move moves_[CAPACITY];
  };
  uint64_t count_ = 0;
};

}  // namespace tavlon
