#include "mate/mate_in_one.h"

#include "board/attack_tables.h"
#include "board/movegen/legal.h"
#include "board/movegen/move_list.h"
#include "mate/check_candidates.h"
#include "mate/mate_after_move.h"
#include "mate/mating_pieces.h"
#include "mate/neighbors.h"
#include "mate/table.h"

namespace tavlon {

namespace {

inline constexpr HandPiece NEIGHBOR_DROP_ORDER[] = {HAND_GOLD, HAND_SILVER, HAND_ROOK, HAND_LANCE, HAND_BISHOP};

// A legal move that mates, among moves the escape cover kept. Out of check, and with our hand
// able to take any capture, the candidates are pseudo-legal by construction, so only the pin and
// king-safety test remains (drops need none); otherwise the full legality test runs. Whether the
// move checks at all is the verifier's first question: the candidates the cover keeps nearly all
// do, so a separate check test would only repeat it.
bool mates(const Position& position, Move32 move) {
  const bool pseudo_legal = !position.in_check() && !position.hand(position.side_to_move()).has_full_field();
  if (pseudo_legal ? !position.is_legal_after_pseudo(move) : !position.is_legal_move32(move)) return false;
  return is_mate_after_move(position, move);
}

constexpr uint32_t NEIGHBOR_DROP_KINDS =
    HAND_MAX_COUNT[HAND_GOLD] << HAND_SHIFT[HAND_GOLD] | HAND_MAX_COUNT[HAND_SILVER] << HAND_SHIFT[HAND_SILVER] |
    HAND_MAX_COUNT[HAND_ROOK] << HAND_SHIFT[HAND_ROOK] | HAND_MAX_COUNT[HAND_LANCE] << HAND_SHIFT[HAND_LANCE] |
    HAND_MAX_COUNT[HAND_BISHOP] << HAND_SHIFT[HAND_BISHOP];

template <Color Us>
std::optional<Move32> neighbor_drop_mate(const Position& position, Square king, uint8_t escape,
                                         const EscapeCover<Us>& cover) {
  if ((position.hand(Us).raw() & NEIGHBOR_DROP_KINDS) == 0) return std::nullopt;
  const Bitboard occupied = position.occupied();
  const auto drop = neighbor_pattern(~position.pieces(Us), king);
  const uint8_t kinds = MateTable::get().kinds(escape, drop, Us);
  const Hand hand = position.hand(Us);
  for (const HandPiece kind : NEIGHBOR_DROP_ORDER) {
    if ((kinds >> kind & 1) == 0 || !hand.has(kind)) continue;
    const PieceType pt = to_piece_type(kind);
    const Bitboard kept = cover.keep(SQ_NONE, pt, KING_ATTACKS[king].andnot(occupied));
    for (int k = 0; k < NEIGHBOR_NB; ++k) {
      const Square to = NEIGHBOR_SQUARES[king][k];
      if (to == SQ_NONE || !kept.test(to)) continue;
      if (!attacks_from(pt, to, Us, occupied | square_bb(to)).test(king)) continue;
      const Move32 move(Move::new_drop(pt, to), make_piece(Us, pt));
      if (mates(position, move)) return move;
    }
  }
  return std::nullopt;
}

// Positions only set-up gives (several kings, the side not to move in check, a hand that cannot
// take one more piece of some kind) break the table search's assumptions: every legal move is
// played out instead.
std::optional<Move32> played_out_mate(const Position& position) {
  Position after = position;
  for (const Move candidate : generate_all_legal_moves(position)) {
    const Move32 move = position.move32_from_move(candidate);
    after.do_move(move);
    const bool mate = after.in_check() && is_mated(after);
    (void)after.undo_move();
    if (mate) return move;
  }
  return std::nullopt;
}

template <Color Us>
std::optional<Move32> solve(const Position& position) {
  const Square king = position.king_square(~Us);
  if (king == SQ_NONE) return std::nullopt;
  if (position.is_irregular() || position.hand(~Us).has_full_field()) [[unlikely]] return played_out_mate(position);
  const NeighborhoodScan<Us> scan(position, king);
  const uint8_t escape = neighbor_pattern(scan.escapes, king);
  // Most positions have no mate, and most of those no move that could even take every escape.
  const std::optional<Bitboard> movers = mating_pieces<Us>(position, king, scan, escape);
  if (movers && movers->empty()) return std::nullopt;
  const EscapeCover<Us> cover(position, king, scan, movers);
  if (const auto move = neighbor_drop_mate<Us>(position, king, escape, cover)) return move;
  // Candidates are tested as they come, so a mate ends the generation.
  class FirstMate final : public CandidateVisitor {
   public:
    explicit FirstMate(const Position& position) : position_(position) {}
    bool visit(Move candidate) override {
      const Move32 move = position_.move32_from_move(candidate);
      if (mates(position_, move)) found = move;
      return found.has_value();
    }
    std::optional<Move32> found;

   private:
    const Position& position_;
  };
  FirstMate first_mate(position);
  visit_covering_check_candidates<Us>(position, cover, first_mate);
  return first_mate.found;
}

}  // namespace

std::optional<Move32> solve_mate_in_one(const Position& position) {
  return position.side_to_move() == BLACK ? solve<BLACK>(position) : solve<WHITE>(position);
}

}  // namespace tavlon
