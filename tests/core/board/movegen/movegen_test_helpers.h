#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/positions.h"
#include "board/movegen/move_list.h"
#include "board/movegen/pseudo_legal.h"
#include "board/position/position.h"

namespace tavlon::test {

inline std::vector<std::string> usi_texts(const MoveList& list) {
  std::vector<std::string> texts;
  for (const Move move : list) texts.push_back(move.to_usi());
  return texts;
}

// Whitespace-separated USI moves, for expected lists written on one line.
inline std::vector<std::string> split_moves(std::string_view text) {
  std::vector<std::string> moves;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) moves.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return moves;
}

// The pseudo-legal list of the choice for C, which is to move: evasions when in check.
template <Color C, PromotionChoice P>
MoveList pseudo_legal(const Position& pos) {
  MoveList list;
  pos.in_check() ? generate_evasions<C, P>(pos, list) : generate_non_evasions<C, P>(pos, list);
  return list;
}

}  // namespace tavlon::test
