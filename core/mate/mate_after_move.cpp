#include "mate/mate_after_move.h"

#include "board/attack_tables.h"
#include "board/lookup.h"
#include "board/movegen/rank_sets.h"

namespace tavlon {

namespace {

// The board as it would stand after the move, seen from the side that made it.
template <Color Us>
class AfterMove {
 public:
  AfterMove(const Position& position, Move32 move) : position_(position), to_(move.to()) {
    occupied_ = position.occupied() | square_bb(to_);
    ours_ = position.pieces(Us);
    theirs_ = position.pieces(~Us).andnot(square_bb(to_));
    if (move.is_drop()) {
      moved_ = move.dropped_piece();
    } else {
      const Bitboard from = square_bb(move.from());
      occupied_ = occupied_.andnot(from);
      ours_ = ours_.andnot(from);
      const PieceType pt = type_of(position.piece_on(move.from()));
      moved_ = move.is_promotion() ? promote(pt) : pt;
    }
  }

  Bitboard occupied() const { return occupied_; }
  Bitboard theirs() const { return theirs_; }

  // Our pieces attacking sq under the occupancy, the moved piece on its new square included.
  Bitboard attackers(Square sq, const Bitboard& occupancy) const {
    Bitboard result = position_.attackers_to(Us, sq, occupancy) & ours_;
    if (attacks_from(moved_, to_, Us, occupancy).test(sq)) result.set(to_);
    return result;
  }

  // Their pieces other than the king that could move to sq.
  Bitboard defenders(Square sq) const {
    return position_.attackers_to(~Us, sq, occupied_) & theirs_.andnot(position_.pieces(KING));
  }

 private:
  const Position& position_;
  Square to_;
  PieceType moved_ = NO_PIECE_TYPE;
  Bitboard occupied_;
  Bitboard ours_;
  Bitboard theirs_;
};

// Whether the opponent, holding `hand`, can drop some piece on sq. Their pawns exclude the
// pawns the move captured.
template <Color Them>
bool can_drop_on(Hand hand, Square sq, const Bitboard& their_pawns) {
  const uint8_t rank = RELATIVE_RANK<Them>[sq];
  const bool pawn = hand.has(HAND_PAWN) && rank != 0 && (their_pawns & FILE_MASKS[file_of(sq)]).empty();
  const bool silver_or_better =
      hand.has(HAND_SILVER) || hand.has(HAND_BISHOP) || hand.has(HAND_ROOK) || hand.has(HAND_GOLD);
  if (rank == 0) return silver_or_better;
  if (rank == 1) return silver_or_better || hand.has(HAND_LANCE) || pawn;
  return silver_or_better || hand.has(HAND_LANCE) || hand.has(HAND_KNIGHT) || pawn;
}

template <Color Us>
bool mate_after(const Position& position, Move32 move) {
  constexpr Color them = ~Us;
  const Square king = position.king_square(them);
  if (king == SQ_NONE) internal_error("opponent must have a king");
  const AfterMove<Us> after(position, move);
  const Bitboard occupied = after.occupied();

  const Bitboard checkers = after.attackers(king, occupied);
  if (checkers.empty()) return false;

  const Bitboard without_king = occupied.andnot(square_bb(king));
  for (const Square escape : KING_ATTACKS[king].andnot(after.theirs())) {
    if (after.attackers(escape, without_king).empty()) return false;
  }
  if (checkers.popcount() > 1) return true;
  const Square checker = checkers.lsb();

  // A defender may go to target unless it is pinned and target lies off its pin line.
  const auto may_go = [&](Square defender, Square target) {
    if (direction_table()[defender][king] == DIR_NONE) return true;
    if (after.attackers(king, occupied.andnot(square_bb(defender))) == checkers) return true;
    return line_table()[king][line_code(king, defender)].test(target);
  };
  for (const Square defender : after.defenders(checker)) {
    if (may_go(defender, checker)) return false;
  }

  const Hand hand = position.hand(them);
  const Bitboard their_pawns = position.pieces(them, PAWN) & after.theirs();
  for (const Square block : between_bb(king, checker)) {
    if (!hand.empty() && can_drop_on<them>(hand, block, their_pawns)) return false;
    for (const Square defender : after.defenders(block)) {
      if (may_go(defender, block)) return false;
    }
  }
  return true;
}

}  // namespace

bool is_mate_after_move(const Position& position, Move32 move) {
  return position.side_to_move() == BLACK ? mate_after<BLACK>(position, move) : mate_after<WHITE>(position, move);
}

}  // namespace tavlon
