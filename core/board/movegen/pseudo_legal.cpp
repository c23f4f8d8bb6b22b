#include "board/movegen/pseudo_legal.h"

#include "board/attack_tables.h"
#include "board/lookup.h"
#include "board/movegen/drops.h"
#include "board/movegen/rank_sets.h"
#include "board/movegen/square_loop.h"
#include "board/position/position.h"

namespace tavlon {

namespace {

constexpr Move plain(Square from, Square to) { return Move::new_normal(from, to); }
// Squares taken from bitboards are always on the board, so Move::new_promote's range checks
// would only cost time here.
constexpr Move promoting(Square from, Square to) {
  return Move(static_cast<uint16_t>(from << 7 | to | Move::PROMOTE_FLAG));
}

// One step forward for every pawn not on the last rank. A file lies within one word, so the
// step is a shift of each word and never crosses a file once the last rank is taken out.
template <Color C>
constexpr Bitboard pawn_steps(const Bitboard& pawns) {
  const Bitboard movable = pawns.andnot(LAST_RANK<C>);
  if constexpr (C == BLACK) return {movable.first() >> 1, movable.second() >> 1};
  else return {movable.first() << 1, movable.second() << 1};
}

template <Color C, PromotionChoice P>
class BoardMoveGenerator {
 public:
  BoardMoveGenerator(const Position& pos, Move* out) : pos_(pos), out_(out) {}

  Move* end() const { return out_; }

  // Pawns: all steps at once, in destination order, which is also origin order.
  void pawns(const Bitboard& targets) {
    for_each_square(pawn_steps<C>(pos_.pieces(C, PAWN)) & targets, [&](Square to) {
      const Square from = static_cast<Square>(C == BLACK ? to + 1 : to - 1);
      const uint8_t rank = RELATIVE_RANK<C>[to];
      if (rank > 2) {
        *out_++ = plain(from, to);
      } else {
        *out_++ = promoting(from, to);
        if (P == PromotionChoice::Full && rank != 0) *out_++ = plain(from, to);
      }
    });
  }

  // Lances: all promotions into the zone first, then the plain moves to the ranks where a lance
  // may stay unpromoted, so the zone's farther ranks appear in both passes.
  void lances(const Bitboard& targets) {
    constexpr Bitboard plain_ranks = P == PromotionChoice::Full ? BELOW_LAST_RANK<C> : BELOW_LAST_TWO<C>;
    for_each_square(pos_.pieces(C, LANCE), [&](Square from) {
      const Bitboard attacks = lance_attacks<C>(from, pos_.occupied()) & targets;
      for_each_square(attacks & PROMOTION_ZONE<C>, [&](Square to) { *out_++ = promoting(from, to); });
      for_each_square(attacks & plain_ranks, [&](Square to) { *out_++ = plain(from, to); });
    });
  }

  void knights(const Bitboard& targets) {
    for_each_square(pos_.pieces(C, KNIGHT), [&](Square from) {
      for_each_square(KNIGHT_ATTACKS[from][C] & targets, [&](Square to) {
        const uint8_t rank = RELATIVE_RANK<C>[to];
        if (rank <= 2) *out_++ = promoting(from, to);
        if (rank >= 2) *out_++ = plain(from, to);
      });
    });
  }

  // A silver outside the zone lists its zone destinations before the others.
  void silvers(const Bitboard& targets) {
    for_each_square(pos_.pieces(C, SILVER), [&](Square from) {
      const Bitboard attacks = SILVER_ATTACKS[from][C] & targets;
      const auto both = [&](Square to) {
        *out_++ = promoting(from, to);
        *out_++ = plain(from, to);
      };
      if (PROMOTION_ZONE<C>.test(from)) {
        for_each_square(attacks, both);
      } else {
        for_each_square(attacks & PROMOTION_ZONE<C>, both);
        for_each_square(attacks & OUTSIDE_ZONE<C>, [&](Square to) { *out_++ = plain(from, to); });
      }
    });
  }

  // Bishops and rooks share one loop in origin order; like silvers, one outside the zone lists
  // its zone destinations first.
  void bishops_and_rooks(const Bitboard& targets) {
    const auto promotable = [&](Square from, Square to) {
      *out_++ = promoting(from, to);
      if constexpr (P == PromotionChoice::Full) *out_++ = plain(from, to);
    };
    for_each_square(pos_.pieces(C, BISHOP, ROOK), [&](Square from) {
      const Bitboard attacks = (type_of(pos_.piece_on(from)) == BISHOP ? bishop_attacks(from, pos_.occupied())
                                                                      : rook_attacks(from, pos_.occupied())) &
                               targets;
      if (PROMOTION_ZONE<C>.test(from)) {
        for_each_square(attacks, [&](Square to) { promotable(from, to); });
      } else {
        for_each_square(attacks & PROMOTION_ZONE<C>, [&](Square to) { promotable(from, to); });
        for_each_square(attacks & OUTSIDE_ZONE<C>, [&](Square to) { *out_++ = plain(from, to); });
      }
    });
  }

  // Gold, the promoted minors, horse, dragon and (when `movers` holds it) the king, in one loop.
  void gold_likes(const Bitboard& movers, const Bitboard& targets) {
    for_each_square(movers, [&](Square from) {
      for_each_square(step_attacks(from) & targets, [&](Square to) { *out_++ = plain(from, to); });
    });
  }

  void king_steps(Square king, const Bitboard& destinations) {
    for_each_square(destinations, [&](Square to) { *out_++ = plain(king, to); });
  }

  // Steps 1-5 and the gold-like group, all filtered by the same target set.
  void all_pieces(const Bitboard& gold_like_movers, const Bitboard& targets) {
    pawns(targets);
    lances(targets);
    knights(targets);
    silvers(targets);
    bishops_and_rooks(targets);
    gold_likes(gold_like_movers, targets);
  }

 private:
  Bitboard step_attacks(Square from) const {
    switch (type_of(pos_.piece_on(from))) {
      case KING: return KING_ATTACKS[from];
      case HORSE: return horse_attacks(from, pos_.occupied());
      case DRAGON: return dragon_attacks(from, pos_.occupied());
      default: return GOLD_ATTACKS[from][C];
    }
  }

  const Position& pos_;
  Move* out_;
};

template <Color C>
void generate_drops(const Position& pos, MoveList& list, const Bitboard& targets) {
  const Hand hand = pos.hand(C);
  if (hand.empty() || targets.empty()) return;
  generate_pawn_drops<C>(pos, list, targets, hand);
  generate_piece_drops<C>(list, targets, hand);
}

}  // namespace

template <Color C, PromotionChoice P>
void generate_non_evasions(const Position& pos, MoveList& list) {
  BoardMoveGenerator<C, P> gen(pos, list.end_cursor());
  gen.all_pieces(pos.golds_hdk() & pos.pieces(C), ~(pos.pieces(C) | pos.unholdable_pieces(C)));
  list.set_end(gen.end());
  generate_drops<C>(pos, list, ~pos.occupied());
}

template <Color C, PromotionChoice P>
void generate_evasions(const Position& pos, MoveList& list) {
  Bitboard checkers = pos.checkers();
  if (checkers.empty()) return;
  // The king the checkers attack; another king of the same colour moves like a gold here.
  const Square king = pos.king_square(C);
  const Bitboard kings = square_bb(king);
  const Bitboard unholdable = pos.unholdable_pieces(C);
  // Sliders see through the king, so stepping back along a checking line stays refused.
  const Bitboard occupancy = pos.occupied().andnot(square_bb(king));
  Bitboard checked;
  for_each_square(checkers, [&](Square sq) {
    const Piece piece = pos.piece_on(sq);
    checked |= attacks_from(type_of(piece), sq, color_of(piece), occupancy);
  });

  BoardMoveGenerator<C, P> gen(pos, list.end_cursor());
  gen.king_steps(king, KING_ATTACKS[king].andnot(checked | pos.pieces(C) | unholdable));
  const Square checker = checkers.pop_lsb();
  if (checkers.any()) {
    list.set_end(gen.end());
    return;
  }
  const Bitboard between = between_bb(king, checker);
  gen.all_pieces((pos.golds_hdk() & pos.pieces(C)).andnot(kings), (between | square_bb(checker)).andnot(unholdable));
  list.set_end(gen.end());
  generate_drops<C>(pos, list, between);
}

void generate_pseudo_legal_moves(const Position& pos, MoveList& list) {
  if (pos.side_to_move() == BLACK) {
    pos.in_check() ? generate_evasions<BLACK>(pos, list) : generate_non_evasions<BLACK>(pos, list);
  } else {
    pos.in_check() ? generate_evasions<WHITE>(pos, list) : generate_non_evasions<WHITE>(pos, list);
  }
}

template void generate_non_evasions<BLACK, PromotionChoice::Reduced>(const Position&, MoveList&);
template void generate_non_evasions<WHITE, PromotionChoice::Reduced>(const Position&, MoveList&);
template void generate_non_evasions<BLACK, PromotionChoice::Full>(const Position&, MoveList&);
template void generate_non_evasions<WHITE, PromotionChoice::Full>(const Position&, MoveList&);
template void generate_evasions<BLACK, PromotionChoice::Reduced>(const Position&, MoveList&);
template void generate_evasions<WHITE, PromotionChoice::Reduced>(const Position&, MoveList&);
template void generate_evasions<BLACK, PromotionChoice::Full>(const Position&, MoveList&);
template void generate_evasions<WHITE, PromotionChoice::Full>(const Position&, MoveList&);

}  // namespace tavlon
