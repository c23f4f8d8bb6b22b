#pragma once

// A minimax mate search of fixed depth built on the generator-free move enumeration: the oracle
// of the mate searches. Every attacker move checks, a pawn drop that mates is illegal, and a line
// that returns to a position of its own or of the game before the start is no mate.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "board/position/position.h"
#include "support/brute_force_perft.h"

namespace tavlon::brute_force {

class MateOracle {
 public:
  explicit MateOracle(Position& position) : position_(position) {
    for (std::size_t i = 0; i <= position.state_index(); ++i) {
      const StateInfo& st = position.states().at(i);
      seen_.push_back(st.board_key ^ st.hand_key);
    }
  }

  // Whether the side to move mates within `plies` (odd).
  bool attacker_mates(int plies) {
    if (plies <= 0) return false;
    bool mates = false;
    for (const Move32 move : legal_moves()) {
      if (!play(move)) continue;
      const bool checks = position_.in_check();
      const bool pawn_drop = move.is_drop() && move.dropped_piece() == PAWN;
      if (checks && !(pawn_drop && legal_moves().empty())) mates = defender_mated(plies - 1);
      take_back();
      if (mates) return true;
    }
    return false;
  }

  // Whether the side to move, in check, is mated within `plies`.
  bool defender_mated(int plies) {
    const std::vector<Move32> replies = legal_moves();
    if (replies.empty()) return true;
    if (plies <= 0) return false;
    for (const Move32 move : replies) {
      if (!play(move)) return false;
      const bool mated = attacker_mates(plies - 1);
      take_back();
      if (!mated) return false;
    }
    return true;
  }

 private:
  std::vector<Move32> legal_moves() const {
    std::vector<Move32> moves;
    for_each_legal_move(position_, [&](Move32 move) { moves.push_back(move); });
    return moves;
  }

  // Plays the move unless it returns to a position seen before (then nothing is played).
  bool play(Move32 move) {
    position_.do_move(move);
    const uint64_t key = position_.key();
    if (std::ranges::find(seen_, key) != seen_.end()) {
      (void)position_.undo_move();
      return false;
    }
    seen_.push_back(key);
    return true;
  }

  void take_back() {
    seen_.pop_back();
    (void)position_.undo_move();
  }

  Position& position_;
  std::vector<uint64_t> seen_;
};

}  // namespace tavlon::brute_force
