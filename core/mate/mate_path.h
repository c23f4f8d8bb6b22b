#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "board/position/position.h"

namespace tavlon {

// The positions a mating line may not return to: those of the game before the searched position
// (a line back into them lets the defender repeat) and those on the line itself. Keys are
// position keys, side to move and both hands included. Storage is sized once, at the start.
class MatePath {
 public:
  // The history is the game before the position; the path starts empty.
  MatePath(const Position& position, std::size_t max_depth) {
    const std::size_t top = position.state_index();
    history_.reserve(top);
    for (std::size_t i = 0; i < top; ++i) {
      const StateInfo& st = position.states().at(i);
      history_.push_back(st.board_key ^ st.hand_key);
    }
    std::ranges::sort(history_);
    path_.reserve(max_depth + 1);
  }

  // Whether the position of a child of the path's last position was seen before.
  bool repeats(uint64_t key) const {
    // A position recurs with the same side to move, so only every other ply is compared.
    for (std::size_t i = path_.size(); i >= 2; i -= 2) {
      if (path_[i - 2] == key) return true;
    }
    return std::ranges::binary_search(history_, key);
  }

  void reserve(std::size_t max_depth) { path_.reserve(max_depth + 1); }
  void push(uint64_t key) { path_.push_back(key); }
  void pop() { path_.pop_back(); }
  std::size_t depth() const { return path_.size(); }

 private:
  std::vector<uint64_t> history_;
  std::vector<uint64_t> path_;
};

}  // namespace tavlon
