#include "mate/check_candidates.h"

#include "board/attack_tables.h"
#include "board/lookup.h"
#include "board/movegen/rank_sets.h"
#include "mate/check_candidate_table.h"

namespace tavlon {

namespace {

// For each target in ascending order: the promotion when promote holds it, then the plain move
// when plain holds it.
void append_moves(MoveList& list, Square from, const Bitboard& targets, const Bitboard& promote,
                  const Bitboard& plain) {
  for (const Square to : targets) {
    if (promote.test(to)) list.push_back(Move::new_promote(from, to));
    if (plain.test(to)) list.push_back(Move::new_normal(from, to));
  }
}

// Where a move of this piece may promote: anywhere when it stands in the zone, else in the zone.
template <Color Us>
Bitboard promotion_targets(Square from) {
  return PROMOTION_ZONE<Us>.test(from) ? BB_ALL : PROMOTION_ZONE<Us>;
}

template <Color Us>
void append_piece_checks(const Position& position, Square from, Square king, const Bitboard& targets,
                         MoveList& list) {
  const Bitboard occupied = position.occupied();
  const PieceType pt = type_of(position.piece_on(from));
  const Bitboard attacks = attacks_from(pt, from, Us, occupied) & targets;
  // A piece of ours attacks the king from sq exactly when theirs on the king's square would
  // attack sq.
  const auto checks_as = [&](PieceType attacker) { return attacks_from(attacker, king, ~Us, occupied); };
  const Bitboard promotable = promotion_targets<Us>(from);
  Bitboard plain;
  switch (pt) {
    case PAWN: plain = checks_as(PAWN) & OUTSIDE_ZONE<Us>; break;
    // A lance's plain check captures the one enemy piece between it and the king; a move that
    // keeps the file open would mean the king stood in check already.
    case LANCE: plain = checks_as(LANCE) & position.pieces(~Us) & BELOW_LAST_TWO<Us>; break;
    case KNIGHT: plain = checks_as(KNIGHT) & BELOW_LAST_TWO<Us>; break;
    // A bishop or rook that may promote gives its check as a horse or dragon, which attacks
    // every square the unpromoted piece does.
    case BISHOP:
    case ROOK: plain = PROMOTION_ZONE<Us>.test(from) ? BB_EMPTY : checks_as(pt) & OUTSIDE_ZONE<Us>; break;
    case KING: break;
    default: plain = checks_as(pt); break;
  }
  if (is_promotable(pt)) append_moves(list, from, attacks & promotable & checks_as(promote(pt)), BB_ALL, BB_EMPTY);
  append_moves(list, from, attacks & plain, BB_EMPTY, BB_ALL);
}

// Moves of a piece that uncovers a check, to targets off the line it blocks.
template <Color Us>
void append_discovering_moves(PieceType pt, Square from, const Bitboard& targets, MoveList& list) {
  const Bitboard promotable = promotion_targets<Us>(from);
  const Bitboard zone_targets = targets & promotable;
  const Bitboard other_targets = targets.andnot(promotable);
  switch (pt) {
    case PAWN: append_moves(list, from, targets, promotable, ~promotable); break;
    case LANCE:
      append_moves(list, from, zone_targets, BB_ALL, BB_EMPTY);
      append_moves(list, from, targets & BELOW_LAST_TWO<Us>, BB_EMPTY, BB_ALL);
      break;
    case KNIGHT: append_moves(list, from, targets, promotable, BELOW_LAST_TWO<Us>); break;
    case SILVER:
      append_moves(list, from, zone_targets, BB_ALL, BB_ALL);
      append_moves(list, from, other_targets, BB_EMPTY, BB_ALL);
      break;
    case BISHOP:
    case ROOK:
      append_moves(list, from, zone_targets, BB_ALL, BB_EMPTY);
      append_moves(list, from, other_targets, BB_EMPTY, BB_ALL);
      break;
    default: append_moves(list, from, targets, BB_EMPTY, BB_ALL); break;
  }
}

template <Color Us>
Bitboard direct_check_pieces(const Position& position, Square king) {
  const auto& candidates = CHECK_CANDIDATES[king];
  const auto near = [&](CheckKind kind) { return candidates[kind][Us]; };
  return ((position.pieces(PAWN) & near(CHECK_KIND_PAWN)) | (position.pieces(LANCE) & near(CHECK_KIND_LANCE)) |
          (position.pieces(KNIGHT) & near(CHECK_KIND_KNIGHT)) | (position.pieces(SILVER) & near(CHECK_KIND_SILVER)) |
          (position.golds() & near(CHECK_KIND_GOLD_LIKE)) | (position.pieces(BISHOP) & near(CHECK_KIND_BISHOP)) |
          (position.pieces(HORSE) & near(CHECK_KIND_HORSE)) | position.rook_dragon()) &
         position.pieces(Us);
}

template <Color Us>
void append_checking_drops(const Position& position, MoveList& list) {
  const Hand hand = position.hand(Us);
  const Bitboard empty = ~position.occupied();
  if (hand.has(HAND_PAWN)) {
    const Bitboard check = position.check_squares(PAWN) & empty;
    if (check.any()) {
      const Square to = check.lsb();
      const bool file_has_pawn = (position.pieces(Us, PAWN) & FILE_MASKS[file_of(to)]).any();
      if (!file_has_pawn && position.pawn_drop_avoids_mate(to)) list.push_back(Move::new_drop(PAWN, to));
    }
  }
  for (const PieceType pt : {LANCE, KNIGHT, SILVER, GOLD, BISHOP, ROOK}) {
    if (!hand.has(to_hand_piece(pt))) continue;
    for (const Square to : position.check_squares(pt) & empty) list.push_back(Move::new_drop(pt, to));
  }
}

template <Color Us>
void generate(const Position& position, MoveList& list) {
  const Square king = position.king_square(~Us);
  if (king == SQ_NONE) return;
  const Bitboard ours = position.pieces(Us);
  const Bitboard direct = direct_check_pieces<Us>(position, king);
  const Bitboard blockers = position.blockers_for_king(~Us) & ours;
  for (const Square from : blockers) {
    const PieceType pt = type_of(position.piece_on(from));
    const Bitboard line = line_table()[king][line_code(king, from)];
    const Bitboard targets = attacks_from(pt, from, Us, position.occupied()).andnot(ours);
    append_discovering_moves<Us>(pt, from, targets.andnot(line), list);
    if (direct.test(from)) append_piece_checks<Us>(position, from, king, line.andnot(ours), list);
  }
  for (const Square from : direct.andnot(blockers)) append_piece_checks<Us>(position, from, king, ~ours, list);
  append_checking_drops<Us>(position, list);
}

}  // namespace

void generate_check_candidates(const Position& position, MoveList& list) {
  if (position.side_to_move() == BLACK) {
    generate<BLACK>(position, list);
  } else {
    generate<WHITE>(position, list);
  }
}

void generate_piece_check_candidates(const Position& position, Square from, Square king, const Bitboard& targets,
                                     MoveList& list) {
  if (position.side_to_move() == BLACK) {
    append_piece_checks<BLACK>(position, from, king, targets, list);
  } else {
    append_piece_checks<WHITE>(position, from, king, targets, list);
  }
}

}  // namespace tavlon
