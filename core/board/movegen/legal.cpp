#include "board/movegen/legal.h"

#include "board/lookup.h"
#include "board/position/position.h"

namespace tavlon {

template <Color C>
void filter_legal_moves(const Position& pos, MoveList& list) {
  const Square king = pos.king_square(C);
  // Without a king nothing can be exposed.
  if (king == SQ_NONE) return;
  const Bitboard pinned = pos.blockers_for_king(C);
  // A slider checking along a line also covers the squares behind the king.
  const Bitboard occupancy = pos.occupied().andnot(square_bb(king));
  std::size_t i = 0;
  while (i < list.size()) {
    const Move move = list[i];
    bool legal = true;
    if (!move.is_drop()) {
      const Square from = move.from();
      if (from == king) {
        legal = !pos.is_attacked_by<~C>(move.to(), occupancy);
      } else if (pinned.test(from)) {
        legal = aligned(from, move.to(), king);
      }
    }
    if (legal) {
      ++i;
    } else {
      list.swap_remove(i);
    }
  }
}

namespace {

// With several kings of one colour the filter's shortcuts guard one king only; the full
// legality test decides instead, over every move that could pass it.
template <Color C, PromotionChoice P>
void generate_with_legality_test(const Position& pos, MoveList& list) {
  generate_non_evasions<C, P>(pos, list);
  std::size_t i = 0;
  while (i < list.size()) {
    if (pos.is_legal_move32(pos.move32_from_move(list[i]))) {
      ++i;
    } else {
      list.swap_remove(i);
    }
  }
}

}  // namespace

template <Color C, PromotionChoice P>
void generate_legal_moves(const Position& pos, MoveList& list) {
  if (pos.state().several_kings) [[unlikely]] {
    generate_with_legality_test<C, P>(pos, list);
    return;
  }
  if (pos.in_check()) {
    generate_evasions<C, P>(pos, list);
  } else {
    generate_non_evasions<C, P>(pos, list);
  }
  filter_legal_moves<C>(pos, list);
}

void generate_legal_moves(const Position& pos, MoveList& list) {
  if (pos.side_to_move() == BLACK) {
    generate_legal_moves<BLACK>(pos, list);
  } else {
    generate_legal_moves<WHITE>(pos, list);
  }
}

MoveList generate_all_legal_moves(const Position& pos) {
  MoveList list;
  generate_legal_moves(pos, list);
  return list;
}

// Every non-promotion the reduced choice leaves out has its promotion, with the same legality, in
// the reduced list, so the smaller list answers the same question.
bool is_mated(const Position& pos) {
  MoveList list;
  if (pos.side_to_move() == BLACK) {
    generate_legal_moves<BLACK, PromotionChoice::Reduced>(pos, list);
  } else {
    generate_legal_moves<WHITE, PromotionChoice::Reduced>(pos, list);
  }
  return list.empty();
}

template void filter_legal_moves<BLACK>(const Position&, MoveList&);
template void filter_legal_moves<WHITE>(const Position&, MoveList&);
template void generate_legal_moves<BLACK, PromotionChoice::Reduced>(const Position&, MoveList&);
template void generate_legal_moves<WHITE, PromotionChoice::Reduced>(const Position&, MoveList&);
template void generate_legal_moves<BLACK, PromotionChoice::Full>(const Position&, MoveList&);
template void generate_legal_moves<WHITE, PromotionChoice::Full>(const Position&, MoveList&);

}  // namespace tavlon
