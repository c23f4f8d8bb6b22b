#include "board/attack_tables.h"
#include "board/lookup.h"
#include "board/position/position.h"
#include "types/internal_error.h"

namespace tavlon {

namespace {

// The empty-board ray from sq toward rank a (ROOK_RAYS slot 0) or rank i (slot 2): where the
// lances of colour c stand that could reach sq. A Black lance looks toward rank a, so it
// attacks sq from the rank-i side.
constexpr int LANCE_SOURCE_RAY[COLOR_NB] = {2, 0};

constexpr uint8_t DIAGONAL_DIRECTIONS = static_cast<uint8_t>(DIR_M10 | DIR_M8 | DIR_P8 | DIR_P10);

}  // namespace

template <Color C>
bool Position::is_attacked_by(Square sq, Bitboard occupancy) const {
  // Callers test the square against the board first; the binding does so for Python's.
  debug_assert(sq < SQ_NB, "index out of range");
  constexpr Color them = ~C;
  const Bitboard ours = by_color_[C];
  // A piece of C attacks sq exactly when the same piece of the other colour on sq would attack
  // it back; the unions give kings, horses and dragons their single steps.
  if ((((by_type_[PAWN] & PAWN_ATTACKS[sq][them]) | (by_type_[KNIGHT] & KNIGHT_ATTACKS[sq][them]) |
       (silver_hdk_ & SILVER_ATTACKS[sq][them]) | (golds_hdk_ & GOLD_ATTACKS[sq][them])) &
      ours).any()) {
    return true;
  }
  // A slider off every empty-board line through sq cannot reach it, and usually none is on
  // one: the rays under the occupancy are worked out only for sliders that might.
  const std::array<Bitboard, 4>& lines = LINE_TABLE[sq];
  const Bitboard bishops = bishop_horse_ & ours & (lines[LINE_DIAGONAL_10] | lines[LINE_DIAGONAL_8]);
  if (bishops.any() && (bishops & bishop_attacks(sq, occupancy)).any()) return true;
  const Bitboard rooks = ((by_type_[LANCE] & ROOK_RAYS[sq][LANCE_SOURCE_RAY[C]]) |
                          (rook_dragon_ & (lines[LINE_RANK] | lines[LINE_FILE]))) &
                         ours;
  return rooks.any() && (rooks & rook_attacks(sq, occupancy)).any();
}

template bool Position::is_attacked_by<BLACK>(Square, Bitboard) const;
template bool Position::is_attacked_by<WHITE>(Square, Bitboard) const;

bool Position::is_attacked_by(Color c, Square sq, Bitboard occupancy) const {
  return c == BLACK ? is_attacked_by<BLACK>(sq, occupancy) : is_attacked_by<WHITE>(sq, occupancy);
}

Bitboard Position::attackers_to(Color c, Square sq, Bitboard occupancy) const {
  if (sq == SQ_NONE) return {};
  debug_assert(sq < SQ_NONE, "index out of range");
  // As in is_attacked_by: rays only where a slider of c stands on a line through sq.
  const std::array<Bitboard, 4>& lines = LINE_TABLE[sq];
  const Bitboard ours = by_color_[c];
  const bool diagonal = (bishop_horse_ & ours & (lines[LINE_DIAGONAL_10] | lines[LINE_DIAGONAL_8])).any();
  const bool orthogonal = ((by_type_[LANCE] | rook_dragon_) & ours & (lines[LINE_RANK] | lines[LINE_FILE])).any();
  const Bitboard diagonal_reach = diagonal ? bishop_attacks(sq, occupancy) : Bitboard{};
  const Bitboard orthogonal_reach = orthogonal ? rook_attacks(sq, occupancy) : Bitboard{};
  const Color them = ~c;
  const Bitboard rook_like = (by_type_[LANCE] & ROOK_RAYS[sq][LANCE_SOURCE_RAY[c]]) | rook_dragon_;
  return ((by_type_[PAWN] & PAWN_ATTACKS[sq][them]) | (by_type_[KNIGHT] & KNIGHT_ATTACKS[sq][them]) |
          (silver_hdk_ & SILVER_ATTACKS[sq][them]) | (golds_hdk_ & GOLD_ATTACKS[sq][them]) |
          (bishop_horse_ & diagonal_reach) | (rook_like & orthogonal_reach)) &
         ours;
}

bool Position::piece_attacks(Square sq, Square target) const {
  const Piece piece = board_[sq];
  const Color c = color_of(piece);
  const std::array<Bitboard, 4>& lines = LINE_TABLE[sq];
  Bitboard reach;
  switch (type_of(piece)) {
    case PAWN: return PAWN_ATTACKS[sq][c].test(target);
    case KNIGHT: return KNIGHT_ATTACKS[sq][c].test(target);
    case SILVER: return SILVER_ATTACKS[sq][c].test(target);
    case GOLD:
    case PRO_PAWN:
    case PRO_LANCE:
    case PRO_KNIGHT:
    case PRO_SILVER: return GOLD_ATTACKS[sq][c].test(target);
    case KING: return KING_ATTACKS[sq].test(target);
    case LANCE: reach = ROOK_RAYS[sq][LANCE_SOURCE_RAY[~c]]; break;
    case BISHOP: reach = lines[LINE_DIAGONAL_10] | lines[LINE_DIAGONAL_8]; break;
    case ROOK: reach = lines[LINE_RANK] | lines[LINE_FILE]; break;
    case HORSE: reach = lines[LINE_DIAGONAL_10] | lines[LINE_DIAGONAL_8] | KING_ATTACKS[sq]; break;
    case DRAGON: reach = lines[LINE_RANK] | lines[LINE_FILE] | KING_ATTACKS[sq]; break;
    default: return false;
  }
  // A slider's empty-board line, and nothing in the way (nothing lies between neighbours).
  return reach.test(target) && (between_bb(sq, target) & occupied_).empty();
}

Bitboard Position::checkers_after_move(Square from, Square to) const {
  const Color us = ~side_to_move_;
  const Square king = king_squares_[side_to_move_];
  if (king == SQ_NONE) return {};
  Bitboard checkers;
  if (piece_attacks(to, king)) checkers.set(to);
  // Only a slider behind the origin can have been uncovered, and only when the moved piece left
  // the origin's line through the king: that line's kind of slider is worked out alone.
  const Direction line = DIRECTION_TABLE[from][king];
  if (line == DIR_NONE || DIRECTION_TABLE[to][king] == line) return checkers;
  const Bitboard ours = by_color_[us];
  if ((static_cast<uint8_t>(line) & DIAGONAL_DIRECTIONS) != 0) {
    return checkers | (bishop_attacks(king, occupied_) & bishop_horse_ & ours);
  }
  const Bitboard rook_like = (by_type_[LANCE] & ROOK_RAYS[king][LANCE_SOURCE_RAY[us]]) | rook_dragon_;
  return checkers | (rook_attacks(king, occupied_) & rook_like & ours);
}

Bitboard Position::attackers_to(Square sq, Bitboard occupancy) const {
  return attackers_to(BLACK, sq, occupancy) | attackers_to(WHITE, sq, occupancy);
}

void Position::compute_blockers(Color c, AttackSets& sets) const {
  Bitboard blockers;
  Bitboard pinners;
  const Square king = king_squares_[c];
  if (king != SQ_NONE) {
    // Whole lines through the king: the king's own square holds no enemy piece.
    const std::array<Bitboard, 4>& lines = LINE_TABLE[king];
    const Bitboard lance_ray = ROOK_RAYS[king][LANCE_SOURCE_RAY[~c]];
    const Bitboard snipers = ((rook_dragon_ & (lines[LINE_RANK] | lines[LINE_FILE])) |
                              (bishop_horse_ & (lines[LINE_DIAGONAL_10] | lines[LINE_DIAGONAL_8])) |
                              (by_type_[LANCE] & lance_ray)) &
                             by_color_[~c];
    const Bitboard others = occupied_ ^ snipers;
    for (const Square sniper : snipers) {
      const Bitboard between = between_bb(sniper, king) & others;
      if (!between.exactly_one()) continue;
      blockers |= between;
      if ((between & by_color_[c]).any()) pinners.set(sniper);
    }
  }
  sets.blockers_for_king_[c] = blockers;
  sets.pinners_[c] = pinners;
  sets.known_ |= AttackSets::pins_bit(c);
}

Bitboard Position::compute_checkers() const {
  const Color us = side_to_move_;
  return attackers_to(~us, king_squares_[us], occupied_);
}

void Position::compute_check_squares(AttackSets& sets) const {
  const Color us = side_to_move_;
  const Color them = ~us;
  const Square king = king_squares_[them];
  auto& slots = sets.check_squares_;
  sets.known_ |= AttackSets::CHECK_SQUARES_BIT;
  if (king == SQ_NONE) {
    slots = {};
    return;
  }
  // Attacks from the enemy king's square as if it were a piece of the enemy colour: a piece of
  // ours on one of those squares attacks the king.
  slots[CHECK_PAWN] = PAWN_ATTACKS[king][them];
  slots[CHECK_KNIGHT] = KNIGHT_ATTACKS[king][them];
  slots[CHECK_SILVER] = SILVER_ATTACKS[king][them];
  slots[CHECK_GOLD] = GOLD_ATTACKS[king][them];
  slots[CHECK_BISHOP] = bishop_attacks(king, occupied_);
  slots[CHECK_ROOK] = rook_attacks(king, occupied_);
  slots[CHECK_LANCE] = slots[CHECK_ROOK] & ROOK_RAYS[king][LANCE_SOURCE_RAY[us]];
  slots[CHECK_HORSE] = slots[CHECK_BISHOP] | KING_ATTACKS[king];
  slots[CHECK_DRAGON] = slots[CHECK_ROOK] | KING_ATTACKS[king];
}

}  // namespace tavlon
