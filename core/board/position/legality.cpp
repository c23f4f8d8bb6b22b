#include "board/attack_tables.h"
#include "board/lookup.h"
#include "board/position/position.h"
#include "types/promotion.h"

namespace tavlon {

bool can_promote(Color c, Move move) {
  if (!move.is_promotion()) return true;
  const Square from = move.from();
  const Square to = move.to();
  return (from < SQ_NB && in_promotion_zone(c, from)) || (to < SQ_NB && in_promotion_zone(c, to));
}

bool Position::is_move_pin_safe(Color c, Square from, Square to) const {
  const Square king = king_squares_[c];
  AttackSets& sets = state().attack_sets;
  if ((sets.known_ & AttackSets::pins_bit(c)) == 0) {
    // Pins not yet worked out are worked out only for a piece on a line through the king (there
    // is none without a king): off every such line nothing is pinned.
    if (DIRECTION_TABLE[from][king] == DIR_NONE) return true;
    compute_blockers(c, sets);
  }
  return !sets.blockers_for_king_[c].test(from) || aligned(from, to, king);
}

Bitboard Position::pieces_of_full_kinds(Color c) const {
  Bitboard kinds;
  for (uint8_t k = 0; k < HAND_PIECE_NB; ++k) {
    const auto kind = HandPiece(k);
    if (!hands_[c].is_full(kind)) continue;
    const PieceType base = to_piece_type(kind);
    kinds |= by_type_[base] | by_type_[promote(base)];
  }
  return kinds & by_color_[~c];
}

bool Position::pawn_drop_avoids_mate(Square sq) const {
  if (sq >= SQ_NB) return true;
  const Color us = side_to_move_;
  const Color them = ~us;
  const Bitboard theirs = by_color_[them];
  // A side whose pawn count is at its field's maximum cannot take the pawn at all.
  if (!hands_[them].is_full(HAND_PAWN)) {
    // An undefended pawn can be taken by the king.
    if (!is_attacked_by(us, sq, occupied_)) return true;
    const Bitboard capturers =
        ((by_type_[KNIGHT] & KNIGHT_ATTACKS[sq][us]) |
         ((by_type_[SILVER] | by_type_[HORSE] | by_type_[DRAGON]) & SILVER_ATTACKS[sq][us]) |
         ((golds_ | by_type_[HORSE] | by_type_[DRAGON]) & GOLD_ATTACKS[sq][us]) |
         (bishop_horse_ & bishop_attacks(sq, occupied_)) | (rook_dragon_ & rook_attacks(sq, occupied_))) &
        theirs;
    // A pinned piece may still take the pawn along the file its king stands on.
    const Bitboard pinned = blockers_for_king(them);
    if ((capturers.andnot(pinned) | (capturers & pinned & FILE_MASKS[file_of(sq)])).any()) return true;
  }
  const Square king = king_squares_[them];
  if (king == SQ_NONE) return true;
  Bitboard with_pawn = occupied_;
  with_pawn.set(sq);
  Bitboard escapes = KING_ATTACKS[king].andnot(theirs | unholdable_pieces(them));
  escapes.clear(sq);
  for (const Square escape : escapes) {
    if (!is_attacked_by(us, escape, with_pawn)) return true;
  }
  return false;
}

bool Position::is_pseudo_legal(Move move) const { return is_pseudo_legal_move32(Move32(move, NO_PIECE)); }

// A piece field of 0 is not compared; otherwise it must be the piece the move leaves on its
// destination.
bool Position::is_pseudo_legal_move32(Move32 move) const {
  const Color us = side_to_move_;
  const Square to = move.to();
  const Piece claimed = move.piece_after_move();
  if (to >= SQ_NB) return false;
  const Bitboard checkers = state().checkers;

  if (move.is_drop()) {
    const PieceType type = move.dropped_piece();
    if (type < PAWN || type > GOLD) return false;
    if (claimed != NO_PIECE && claimed != make_piece(us, type)) return false;
    if (board_[to] != NO_PIECE) return false;
    if (!hands_[us].has(to_hand_piece(type))) return false;
    if (checkers.any()) {
      // A drop cannot capture: with one checker it must interpose.
      if (checkers.more_than_one()) return false;
      if (!between_bb(checkers.lsb(), king_squares_[us]).test(to)) return false;
    }
    if (is_dead_square(us, type, to)) return false;
    if (type != PAWN) return true;
    if ((pieces(us, PAWN) & FILE_MASKS[file_of(to)]).any()) return false;
    const Square their_king = king_squares_[~us];
    if (their_king != SQ_NONE && PAWN_ATTACKS[to][us].test(their_king)) return pawn_drop_avoids_mate(to);
    return true;
  }

  const Square from = move.from();
  if (from >= SQ_NB) return false;
  const Piece piece = board_[from];
  if (piece == NO_PIECE || color_of(piece) != us) return false;
  const PieceType type = type_of(piece);
  if (claimed != NO_PIECE && claimed != (move.is_promotion() ? promote(piece) : piece)) return false;
  if (!attacks_from(type, from, us, occupied_).test(to) || by_color_[us].test(to)) return false;
  if (unholdable_pieces(us).test(to)) return false;
  if (move.is_promotion()) {
    if (!is_promotable(type)) return false;
  } else if (is_dead_square(us, type, to)) {
    return false;
  }
  if (checkers.empty() || type == KING) return true;
  if (checkers.more_than_one()) return false;
  const Square checker = checkers.lsb();
  return to == checker || between_bb(checker, king_squares_[us]).test(to);
}

bool Position::is_legal_after_pseudo(Move32 move) const {
  if (move.is_drop()) return true;
  const Color us = side_to_move_;
  const Square from = move.from();
  const Square to = move.to();
  if (board_[from] == make_piece(us, KING)) {
    // Without the king on its origin, a slider's ray through that square reaches past it.
    Bitboard without_king = occupied_;
    without_king.clear(from);
    return !is_attacked_by(~us, to, without_king);
  }
  return is_move_pin_safe(us, from, to);
}

bool Position::is_legal_move32(Move32 move) const {
  return is_pseudo_legal_move32(move) && can_promote(side_to_move_, move.move()) && is_legal_after_pseudo(move);
}

bool Position::gives_check(Move32 move) const {
  const Square king = king_squares_[~side_to_move_];
  if (king == SQ_NONE) return false;
  const Square to = move.to();
  const bool direct = check_squares(type_of(move.piece_after_move())).test(to);
  if (move.is_drop()) return direct;
  const Square from = move.from();
  if (blockers_for_king(~side_to_move_).test(from) && !aligned(from, to, king)) return true;
  return direct;
}

}  // namespace tavlon
