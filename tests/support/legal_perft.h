#pragma once

// Perft over the legal move generator, shared by the movegen tests and the perft benchmark. The
// last ply is counted from the legal list's length, without making its moves.

#include <cstdint>

#include "board/movegen/generate.h"
#include "board/position/position.h"

namespace tavlon::legal_perft {

// Calls visit(position) at every position the walk generates from, the counted last ply aside.
template <Color C, class Visit>
uint64_t perft(Position& position, int depth, Visit& visit) {
  visit(position);
  MoveList list;
  generate<C, MoveGenKind::LegalAll>(position, list);
  if (depth <= 1) return list.size();
  uint64_t nodes = 0;
  for (const Move move : list) {
    position.do_move(position.move32_from_move(move));
    nodes += perft<~C>(position, depth - 1, visit);
    (void)position.undo_move();
  }
  return nodes;
}

template <class Visit>
uint64_t perft(Position& position, int depth, Visit&& visit) {
  if (depth <= 0) return 1;
  return position.side_to_move() == BLACK ? perft<BLACK>(position, depth, visit)
                                          : perft<WHITE>(position, depth, visit);
}

inline uint64_t perft(Position& position, int depth) {
  return perft(position, depth, [](const Position&) {});
}

}  // namespace tavlon::legal_perft
