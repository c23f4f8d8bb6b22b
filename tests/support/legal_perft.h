#pragma once

// Perft over the legal move generator, shared by the movegen tests and the perft benchmark. The
// last ply is counted from the legal list's length, without making its moves.

#include <cstdint>

#include "board/movegen/legal.h"
#include "board/position/position.h"

namespace tavlon::legal_perft {

template <Color C>
uint64_t perft(Position& position, int depth) {
  MoveList list;
  generate_legal_moves<C>(position, list);
  if (depth <= 1) return list.size();
  uint64_t nodes = 0;
  for (const Move move : list) {
    position.do_move(position.move32_from_move(move));
    nodes += perft<~C>(position, depth - 1);
    (void)position.undo_move();
  }
  return nodes;
}

inline uint64_t perft(Position& position, int depth) {
  if (depth <= 0) return 1;
  return position.side_to_move() == BLACK ? perft<BLACK>(position, depth) : perft<WHITE>(position, depth);
}

}  // namespace tavlon::legal_perft
