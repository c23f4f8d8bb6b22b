#include "mate/check_candidates.h"

#include "board/attack_tables.h"
#include "board/lookup.h"
#include "board/movegen/rank_sets.h"
#include "mate/check_candidate_table.h"

namespace tavlon {

namespace {

// For each target in ascending order: the promotion when promote holds it, then the plain move
// when plain holds it.
template <class Out>
void append_moves(Out& list, Square from, const Bitboard& targets, const Bitboard& promote,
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

// Collects every candidate.
struct ListOut {
  MoveList& list;
  void push_back(Move move) { list.push_back(move); }
  bool stopped() const { return false; }
};

// Hands each candidate to a visitor until it asks to stop.
class VisitorOut {
 public:
  explicit VisitorOut(CandidateVisitor& visitor) : visitor_(visitor) {}
  void push_back(Move move) {
    if (!stopped_) stopped_ = visitor_.visit(move);
  }
  bool stopped() const { return stopped_; }

 private:
  CandidateVisitor& visitor_;
  bool stopped_ = false;
};

// Keeps every destination: the plain candidate list.
struct AnyDestination {
  bool may_reach(const Position&, Square) const { return true; }
  Bitboard keep(Square, PieceType, const Bitboard& destinations) const { return destinations; }
};

template <Color Us, class Filter, class Out>
void append_piece_checks(const Position& position, Square from, const Bitboard& targets, const Filter& filter,
                         Out& list) {
  const PieceType pt = type_of(position.piece_on(from));
  // Where a piece of ours attacks the enemy king from.
  const auto checks_as = [&](PieceType attacker) { return position.check_squares(attacker); };
  const Bitboard attacks = attacks_from(pt, from, Us, position.occupied()) & targets;
  // Most pieces near the king have no checking move at all.
  if ((attacks & (checks_as(pt) | checks_as(promote(pt)))).empty()) return;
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
  if (is_promotable(pt)) {
    const PieceType promoted = promote(pt);
    append_moves(list, from, filter.keep(from, promoted, attacks & promotable & checks_as(promoted)), BB_ALL, BB_EMPTY);
  }
  append_moves(list, from, filter.keep(from, pt, attacks & plain), BB_EMPTY, BB_ALL);
}

// Moves of a piece that uncovers a check, to targets off the line it blocks. Promotions go only
// to keep_promoted, plain moves only to keep_plain.
template <Color Us, class Out>
void append_discovering_moves(PieceType pt, Square from, const Bitboard& targets, const Bitboard& keep_promoted,
                              const Bitboard& keep_plain, Out& list) {
  const auto add = [&](const Bitboard& to, const Bitboard& promote, const Bitboard& plain) {
    append_moves(list, from, to, promote & keep_promoted, plain & keep_plain);
  };
  const Bitboard promotable = promotion_targets<Us>(from);
  const Bitboard zone_targets = targets & promotable;
  const Bitboard other_targets = targets.andnot(promotable);
  switch (pt) {
    case PAWN: add(targets, promotable, ~promotable); break;
    case LANCE:
      add(zone_targets, BB_ALL, BB_EMPTY);
      add(targets & BELOW_LAST_TWO<Us>, BB_EMPTY, BB_ALL);
      break;
    case KNIGHT: add(targets, promotable, BELOW_LAST_TWO<Us>); break;
    case SILVER:
      add(zone_targets, BB_ALL, BB_ALL);
      add(other_targets, BB_EMPTY, BB_ALL);
      break;
    case BISHOP:
    case ROOK:
      add(zone_targets, BB_ALL, BB_EMPTY);
      add(other_targets, BB_EMPTY, BB_ALL);
      break;
    default: add(targets, BB_EMPTY, BB_ALL); break;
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

template <Color Us, class Filter, class Out>
void append_checking_drops(const Position& position, const Filter& filter, Out& list) {
  const Hand hand = position.hand(Us);
  const Bitboard empty = ~position.occupied();
  if (hand.has(HAND_PAWN)) {
    const Bitboard check = filter.keep(SQ_NONE, PAWN, position.check_squares(PAWN) & empty);
    if (check.any()) {
      const Square to = check.lsb();
      const bool file_has_pawn = (position.pieces(Us, PAWN) & FILE_MASKS[file_of(to)]).any();
      if (!file_has_pawn && position.pawn_drop_avoids_mate(to)) list.push_back(Move::new_drop(PAWN, to));
    }
  }
  for (const PieceType pt : {LANCE, KNIGHT, SILVER, GOLD, BISHOP, ROOK}) {
    if (!hand.has(to_hand_piece(pt))) continue;
    for (const Square to : filter.keep(SQ_NONE, pt, position.check_squares(pt) & empty)) {
      list.push_back(Move::new_drop(pt, to));
    }
  }
}

// Out takes the moves through push_back and may end the generation early through stopped().
template <Color Us, class Filter, class Out>
void generate(const Position& position, const Filter& filter, Out& list) {
  const Square king = position.king_square(~Us);
  if (king == SQ_NONE) return;
  const Bitboard ours = position.pieces(Us);
  const Bitboard direct = direct_check_pieces<Us>(position, king);
  const Bitboard blockers = position.blockers_for_king(~Us) & ours;
  for (const Square from : blockers) {
    const PieceType pt = type_of(position.piece_on(from));
    const Bitboard line = line_table()[king][line_code(king, from)];
    const Bitboard targets = attacks_from(pt, from, Us, position.occupied()).andnot(ours | line);
    const Bitboard keep_promoted = is_promotable(pt) ? filter.keep(from, promote(pt), targets) : BB_EMPTY;
    append_discovering_moves<Us>(pt, from, targets, keep_promoted, filter.keep(from, pt, targets), list);
    if (direct.test(from)) append_piece_checks<Us>(position, from, line.andnot(ours), filter, list);
    if (list.stopped()) return;
  }
  for (const Square from : direct.andnot(blockers)) {
    if (!filter.may_reach(position, from)) continue;
    append_piece_checks<Us>(position, from, ~ours, filter, list);
    if (list.stopped()) return;
  }
  append_checking_drops<Us>(position, filter, list);
}

}  // namespace

void generate_check_candidates(const Position& position, MoveList& list) {
  ListOut out{list};
  if (position.side_to_move() == BLACK) {
    generate<BLACK>(position, AnyDestination{}, out);
  } else {
    generate<WHITE>(position, AnyDestination{}, out);
  }
}

void generate_piece_check_candidates(const Position& position, Square from, const Bitboard& targets, MoveList& list) {
  ListOut out{list};
  if (position.side_to_move() == BLACK) {
    append_piece_checks<BLACK>(position, from, targets, AnyDestination{}, out);
  } else {
    append_piece_checks<WHITE>(position, from, targets, AnyDestination{}, out);
  }
}

template <Color Us>
void visit_covering_check_candidates(const Position& position, const EscapeCover<Us>& cover,
                                     CandidateVisitor& visitor) {
  VisitorOut out(visitor);
  generate<Us>(position, cover, out);
}

template void visit_covering_check_candidates<BLACK>(const Position&, const EscapeCover<BLACK>&, CandidateVisitor&);
template void visit_covering_check_candidates<WHITE>(const Position&, const EscapeCover<WHITE>&, CandidateVisitor&);

}  // namespace tavlon
