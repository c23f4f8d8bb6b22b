#include "mate/mate_after_move.h"

#include "board/attack_tables.h"
#include "board/lookup.h"
#include "board/movegen/rank_sets.h"
#include "mate/escapes.h"
#include "mate/interposing_drops.h"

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
    // Set-up can leave the king in check already; then every attacker is looked for.
    may_uncover_ = position.is_irregular();
    if (move.is_drop()) {
      moved_ = move.dropped_piece();
    } else {
      const Bitboard from = square_bb(move.from());
      occupied_ = occupied_.andnot(from);
      ours_ = ours_.andnot(from);
      const PieceType pt = type_of(position.piece_on(move.from()));
      moved_ = move.is_promotion() ? promote(pt) : pt;
      may_uncover_ |= position.blockers_for_king(~Us).test(move.from());
    }
  }

  // Our pieces checking the king on `king`, given what the moved piece attacks (with or without
  // the king on its square: a line that reaches the king holds it either way). Only the moved
  // piece can check, unless the move left a line to the king that its origin alone blocked.
  Bitboard checkers(Square king, const Bitboard& moved_reach) const {
    if (may_uncover_) return attackers(king, occupied_);
    return moved_reach.test(king) ? square_bb(to_) : BB_EMPTY;
  }

  Bitboard occupied() const { return occupied_; }
  // The squares the moved piece attacks from its new square under the occupancy.
  Bitboard moved_attacks(const Bitboard& occupancy) const { return attacks_from(moved_, to_, Us, occupancy); }
  Bitboard theirs() const { return theirs_; }

  // Our pieces attacking sq under the occupancy, the moved piece on its new square included.
  Bitboard attackers(Square sq, const Bitboard& occupancy) const {
    Bitboard result = position_.attackers_to(Us, sq, occupancy) & ours_;
    if (moved_attacks(occupancy).test(sq)) result.set(to_);
    return result;
  }

  // Whether some piece of ours other than the moved one attacks sq under the occupancy. Tests
  // the stepping pieces first and a slider's ray only when one of ours stands on its line.
  bool others_attack(Square sq, const Bitboard& occupancy) const {
    constexpr Color them = ~Us;
    const Position& p = position_;
    const Bitboard steps = (p.pieces(PAWN) & PAWN_ATTACKS[sq][them]) | (p.pieces(KNIGHT) & KNIGHT_ATTACKS[sq][them]) |
                           (p.silver_hdk() & SILVER_ATTACKS[sq][them]) | (p.golds_hdk() & GOLD_ATTACKS[sq][them]);
    if ((steps & ours_).any()) return true;
    const Bitboard diagonal = p.bishop_horse() & ours_ & DIAGONAL_LINES[sq];
    if (diagonal.any() && (diagonal & bishop_attacks(sq, occupancy)).any()) return true;
    const Bitboard orthogonal = (p.rook_dragon() | p.pieces(LANCE)) & ours_ & ORTHOGONAL_LINES[sq];
    if (orthogonal.empty()) return false;
    return (orthogonal & ((p.rook_dragon() & rook_attacks(sq, occupancy)) |
                          (p.pieces(LANCE) & lance_attacks<them>(sq, occupancy)))).any();
  }

  // Their pieces other than the king that could move to sq.
  Bitboard defenders(Square sq) const {
    return position_.attackers_to(~Us, sq, occupied_) & theirs_.andnot(position_.pieces(KING));
  }

 private:
  const Position& position_;
  Square to_;
  PieceType moved_ = NO_PIECE_TYPE;
  bool may_uncover_ = false;
  Bitboard occupied_;
  Bitboard ours_;
  Bitboard theirs_;
};

// Whether the opponent, holding `hand`, can drop some piece on sq. Their pawns exclude the
// pawns the move captured.
template <Color Them>
bool can_drop_on(Hand hand, Square sq, const Bitboard& their_pawns) {
  const bool pawn =
      hand.has(HAND_PAWN) && RELATIVE_RANK<Them>[sq] != 0 && (their_pawns & FILE_MASKS[file_of(sq)]).empty();
  return pawn || can_drop_piece_on<Them>(hand, sq);
}

template <Color Us>
bool mate_after(const Position& position, Move32 move) {
  constexpr Color them = ~Us;
  const Square king = position.king_square(them);
  if (king == SQ_NONE) internal_error("opponent must have a king");
  const AfterMove<Us> after(position, move);
  const Bitboard occupied = after.occupied();

  const Bitboard without_king = occupied.andnot(square_bb(king));
  const Bitboard moved_covers = after.moved_attacks(without_king);
  const Bitboard checkers = after.checkers(king, moved_covers);
  if (checkers.empty()) return false;

  for (const Square escape : KING_ATTACKS[king].andnot(after.theirs() | moved_covers)) {
    if (!after.others_attack(escape, without_king)) return false;
  }
  if (checkers.more_than_one()) return true;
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
