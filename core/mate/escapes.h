#pragma once

#include <array>
#include <optional>

#include "board/attack_tables.h"
#include "board/position/position.h"
#include "types/bitboard.h"
#include "types/square.h"

namespace tavlon {

// The squares sharing a file or rank with a square, sharing a diagonal with it, and either; the
// square itself excluded.
inline constexpr auto ORTHOGONAL_LINES = [] {
  std::array<Bitboard, SQ_NB> table{};
  for (int s = 0; s < SQ_NB; ++s) table[s] = ROOK_RAYS[s][0] | ROOK_RAYS[s][1] | ROOK_RAYS[s][2] | ROOK_RAYS[s][3];
  return table;
}();
inline constexpr auto DIAGONAL_LINES = [] {
  std::array<Bitboard, SQ_NB> table{};
  for (int s = 0; s < SQ_NB; ++s) {
    table[s] = DIAGONAL_RAYS[s][0] | DIAGONAL_RAYS[s][1] | DIAGONAL_RAYS[s][2] | DIAGONAL_RAYS[s][3];
  }
  return table;
}();
inline constexpr auto LINES_THROUGH = [] {
  std::array<Bitboard, SQ_NB> table{};
  for (int s = 0; s < SQ_NB; ++s) table[s] = ORTHOGONAL_LINES[s] | DIAGONAL_LINES[s];
  return table;
}();

namespace escape_detail {

// Per king square, where a piece must stand to attack some neighbour of it: a stepping piece
// (any kind, either side), a piece moving along files and ranks, one moving along diagonals.
struct NeighborReach {
  Bitboard steps;
  Bitboard orthogonals;
  Bitboard diagonals;
};

inline constexpr auto NEIGHBOR_REACH = [] {
  std::array<NeighborReach, SQ_NB> table{};
  for (int k = 0; k < SQ_NB; ++k) {
    for (const Square e : KING_ATTACKS[k]) {
      table[k].steps |= KING_ATTACKS[e] | KNIGHT_ATTACKS[e][BLACK] | KNIGHT_ATTACKS[e][WHITE];
      table[k].orthogonals |= ORTHOGONAL_LINES[e];
      table[k].diagonals |= DIAGONAL_LINES[e];
    }
  }
  return table;
}();

}  // namespace escape_detail

// Pieces whose attacks depend on the occupancy.
constexpr bool is_slider(PieceType pt) {
  return pt == LANCE || pt == BISHOP || pt == ROOK || pt == HORSE || pt == DRAGON;
}

// What a piece attacks over an empty board, read from tables.
constexpr Bitboard empty_board_attacks(PieceType pt, Square sq, Color c) {
  switch (pt) {
    // Black's lance looks toward rank a (ray slot 0), White's toward rank i (slot 2).
    case LANCE: return ROOK_RAYS[sq][c == BLACK ? 0 : 2];
    case BISHOP: return DIAGONAL_LINES[sq];
    case ROOK: return ORTHOGONAL_LINES[sq];
    case HORSE: return DIAGONAL_LINES[sq] | KING_ATTACKS[sq];
    case DRAGON: return ORTHOGONAL_LINES[sq] | KING_ATTACKS[sq];
    default: return attacks_from(pt, sq, c, BB_EMPTY);
  }
}

// Our pieces grouped by what they may become on a neighbour of the enemy king: pawns, knights,
// golds and promoted minors (a gold at most), lances, silvers, bishops and horses, rooks and
// dragons, the king.
enum ReachGroup : uint8_t {
  REACH_MINOR, REACH_LANCE, REACH_SILVER, REACH_BISHOP, REACH_ROOK, REACH_KING, REACH_GROUP_NB,
};

inline constexpr auto REACH_GROUP_OF = [] {
  std::array<ReachGroup, PIECE_TYPE_NB> table{};
  table.fill(REACH_MINOR);
  table[LANCE] = REACH_LANCE;
  table[SILVER] = REACH_SILVER;
  table[BISHOP] = table[HORSE] = REACH_BISHOP;
  table[ROOK] = table[DRAGON] = REACH_ROOK;
  table[KING] = REACH_KING;
  return table;
}();

// One look at our pieces that can reach the enemy king's neighbourhood. The escapes are the
// squares next to the king it could step to as the position stands: free of its own pieces and
// attacked by none of ours. With no check on that king, none of our lines runs through its
// square, so removing the king would add no attack either. `reach` holds, per group, the squares
// its pieces attack: wherever a piece could move next to the king. A neighbour of the king in
// `attacked_twice` keeps a defender when one of its attackers moves onto it.
template <Color Us>
struct NeighborhoodScan {
  NeighborhoodScan(const Position& position, Square king) {
    const auto& lines = escape_detail::NEIGHBOR_REACH[king];
    const Bitboard occupied = position.occupied();
    const Bitboard near = (lines.steps | (lines.orthogonals & (position.rook_dragon() | position.pieces(LANCE))) |
                           (lines.diagonals & position.bishop_horse())) &
                          position.pieces(Us);
    for (const Square sq : near) {
      const PieceType pt = type_of(position.piece_on(sq));
      const Bitboard attacks = attacks_from(pt, sq, Us, occupied);
      attacked_twice |= attacked & attacks;
      attacked |= attacks;
      reach[REACH_GROUP_OF[pt]] |= attacks;
    }
    escapes = KING_ATTACKS[king].andnot(position.pieces(~Us) | attacked);
  }

  Bitboard escapes;
  Bitboard attacked;
  Bitboard attacked_twice;
  std::array<Bitboard, REACH_GROUP_NB> reach{};
};

// Which destinations of a move may still take every escape from the king. After a move from
// `from` (SQ_NONE for a drop) leaving piece type `moved` on `to`, an escape stays open unless the
// moved piece attacks it from `to`, or it lies on a line through the vacated origin, the only way
// the move could let another piece of ours reach it. So `to` must lie where a piece of the other
// side and that type, standing on each remaining escape, would attack. It also keeps a board move
// next to the king only where another piece of ours still guards that square, or may once the
// origin is vacated (else the king takes the checker), and, given the only pieces that could
// mate, only their moves.
template <Color Us>
class EscapeCover {
 public:
  EscapeCover(const Position& position, Square king, const NeighborhoodScan<Us>& scan,
              const std::optional<Bitboard>& mating_pieces)
      : escapes_(scan.escapes),
        occupancy_(position.occupied().andnot(square_bb(king))),
        unguarded_(KING_ATTACKS[king].andnot(scan.attacked_twice)),
        movers_(mating_pieces.value_or(BB_EMPTY)),
        bounded_(mating_pieces.has_value()) {}

  // Whether our piece on `from` may mate at all.
  bool may_reach(const Position&, Square from) const { return !bounded_ || movers_.test(from); }

  // The destinations that pass.
  Bitboard keep(Square from, PieceType moved, const Bitboard& destinations) const {
    if (bounded_ && (from == SQ_NONE || !movers_.test(from))) return BB_EMPTY;
    Bitboard kept = destinations;
    if (kept.empty()) return kept;
    Bitboard need = escapes_;
    Bitboard occupancy = occupancy_;
    if (from != SQ_NONE) {
      need = need.andnot(LINES_THROUGH[from]);
      occupancy.clear(from);
      kept = kept.andnot(unguarded_.andnot(LINES_THROUGH[from]));
      if (kept.empty()) return kept;
    }
    // Lines over an empty board first: table reads that settle most cases.
    for (const Square escape : need) {
      kept &= empty_board_attacks(moved, escape, ~Us);
      if (kept.empty()) return kept;
    }
    if (!is_slider(moved)) return kept;
    for (const Square escape : need) {
      kept &= attacks_from(moved, escape, ~Us, occupancy);
      if (kept.empty()) break;
    }
    return kept;
  }

 private:
  Bitboard escapes_;
  Bitboard occupancy_;
  Bitboard unguarded_;
  // With a bound, the only pieces whose moves may mate (no drop may).
  Bitboard movers_;
  bool bounded_;
};

}  // namespace tavlon
