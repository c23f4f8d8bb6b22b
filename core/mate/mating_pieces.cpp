#include "mate/mating_pieces.h"

#include <bit>
#include <cstring>

#include "board/attack_tables.h"
#include "board/lookup.h"
#include "mate/cover_table.h"
#include "mate/interposing_drops.h"
#include "mate/neighbors.h"

namespace tavlon {

namespace {

// The lines along which a slider moves, without the steps of a horse or dragon.
template <Color Us>
const Bitboard& slider_lines(PieceType pt, Square sq) {
  if (pt == LANCE) return ROOK_RAYS[sq][Us == BLACK ? 0 : 2];
  return pt == BISHOP || pt == HORSE ? DIAGONAL_LINES[sq] : ORTHOGONAL_LINES[sq];
}

// Whether one of these sliders of ours could move to one of the targets: along its lines with
// nothing in between, or for a horse or dragon by a step.
template <Color Us>
bool slides_to(const Position& position, const Bitboard& sliders, const Bitboard& targets) {
  for (const Square from : sliders) {
    const PieceType pt = type_of(position.piece_on(from));
    if (pt >= HORSE && (KING_ATTACKS[from] & targets).any()) return true;
    for (const Square to : slider_lines<Us>(pt, from) & targets) {
      if ((between_bb(from, to) & position.occupied()).empty()) return true;
    }
  }
  return false;
}

// Whether a piece of ours or a drop can give a covering check from two or more squares away
// along direction k. The square next to the king is empty, and `beyond`, two away, is not ours. A
// bishop or rook that gets there is taken as able to promote.
template <Color Us>
bool far_check(const Position& position, int k, Square beyond, uint8_t far) {
  const Bitboard ours = position.pieces(Us);
  const Bitboard occupied = position.occupied();
  if ((far & (FAR_HORSE | FAR_DRAGON)) != 0) {
    const Bitboard sliders = ((far & FAR_HORSE) != 0 ? position.bishop_horse() : BB_EMPTY) |
                             ((far & FAR_DRAGON) != 0 ? position.rook_dragon() : BB_EMPTY);
    if (slides_to<Us>(position, sliders & ours, square_bb(beyond))) return true;
  }
  const uint8_t lines = far & (FAR_LANCE | FAR_BISHOP | FAR_ROOK);
  if (lines == 0) return false;
  // From two away to the first piece along the line.
  Bitboard squares;
  for (Square sq = beyond; sq != SQ_NONE && !ours.test(sq); sq = NEIGHBOR_SQUARES[sq][k]) {
    squares.set(sq);
    if (occupied.test(sq)) break;
  }
  const bool droppable = !occupied.test(beyond) && (position.hand(Us).raw() & DROPPED_KIND_FIELDS[lines]) != 0;
  const Bitboard pieces = ((lines & FAR_LANCE) != 0 ? position.pieces(LANCE) : BB_EMPTY) |
                          ((lines & FAR_BISHOP) != 0 ? position.bishop_horse() : BB_EMPTY) |
                          ((lines & FAR_ROOK) != 0 ? position.rook_dragon() : BB_EMPTY);
  return droppable || slides_to<Us>(position, pieces & ours, squares);
}

// Whether no move of ours can pin this piece of the defender's: it stands on no line through
// their king, or the first piece beyond it, seen from the king, is not ours, so that no square
// a move of ours vacates opens a line through it onto the king.
template <Color Us>
bool never_pinned(const Position& position, Square king, Square piece) {
  if (direction_table()[piece][king] == DIR_NONE) return true;
  const Bitboard occupied = position.occupied();
  const Bitboard reach =
      ORTHOGONAL_LINES[king].test(piece) ? rook_attacks(piece, occupied) : bishop_attacks(piece, occupied);
  const Bitboard line = line_table()[king][line_code(king, piece)];
  const Bitboard beyond = (reach & line).andnot(between_bb(king, piece) | square_bb(king));
  return (beyond & occupied & position.pieces(Us)).empty();
}

// Whether a piece of the defender's other than the king attacks sq, next to the king, and would
// take a piece of ours that checks from there: one that no piece of ours pins, and, where our
// check is a move rather than a drop, that the move cannot pin either (a drop vacates no square,
// and a piece next to the king pins nothing).
template <Color Us>
bool taken_back(const Position& position, Square king, Square sq, bool moved) {
  const Bitboard takers = position.attackers_to(~Us, sq, position.occupied()).andnot(position.pieces(KING));
  if (takers.empty()) return false;
  for (const Square taker : takers.andnot(position.blockers_for_king(~Us))) {
    if (!moved || never_pinned<Us>(position, king, taker)) return true;
  }
  return false;
}

// Whether a check the entry allows can be given: on a neighbour that a piece of the right group
// attacks while another piece guards it too (else the king takes the checker), on an empty
// neighbour where a kind we hold may be dropped (we guard it, as it is no escape), in either case
// unless another defender would take the checker, or farther along a line where the defender
// cannot drop a piece in between. A check answered so mates only if it uncovers a second one,
// and the uncovering pieces hold its mover. When none can, every neighbour such a piece reaches
// but nothing else guards has gone into `unguarded`: a move could still uncover a guard onto it.
template <Color Us>
bool reaches_covering_check(const Position& position, Square king, const CoverEntry& entry,
                            const NeighborhoodScan<Us>& scan, Bitboard& unguarded) {
  // One byte per direction, the first at the lowest address: std::memcpy keeps that order in the
  // word on a little-endian machine, the only kind the library builds for.
  uint64_t movers;
  uint64_t drops;
  uint64_t far;
  std::memcpy(&movers, entry.movers.data(), sizeof movers);
  std::memcpy(&drops, entry.drops.data(), sizeof drops);
  std::memcpy(&far, entry.far.data(), sizeof far);
  const Bitboard ours = position.pieces(Us);
  const Bitboard occupied = position.occupied();
  const uint32_t hand = position.hand(Us).raw();
  uint8_t far_directions = 0;
  for (uint64_t any = movers | drops | far; any != 0;) {
    const int shift = std::countr_zero(any) & ~7;
    any &= ~(uint64_t{0xFF} << shift);
    const int k = shift / 8;
    const Square near = NEIGHBOR_SQUARES[king][k];
    if (near == SQ_NONE || ours.test(near)) continue;
    for (auto groups = static_cast<unsigned>(movers >> shift & 0xFF); groups != 0; groups &= groups - 1) {
      if (!scan.reach[std::countr_zero(groups)].test(near)) continue;
      if (!scan.attacked_twice.test(near)) {
        unguarded.set(near);
      } else if (!taken_back<Us>(position, king, near, true)) {
        return true;
      }
      break;
    }
    if (occupied.test(near)) continue;
    if ((hand & DROPPED_KIND_FIELDS[static_cast<uint8_t>(drops >> shift)]) != 0 &&
        !taken_back<Us>(position, king, near, false)) {
      return true;
    }
    if ((far >> shift & 0xFF) != 0) far_directions |= static_cast<uint8_t>(1u << k);
  }
  // Checks from farther away, across an empty neighbour. A piece dropped there stops one, so
  // then it mates only as a discovered check too, whose mover uncovers a line onto the king.
  const Hand their_hand = position.hand(~Us);
  for (; far_directions != 0; far_directions &= static_cast<uint8_t>(far_directions - 1)) {
    const int k = std::countr_zero(far_directions);
    const Square near = NEIGHBOR_SQUARES[king][k];
    if (can_drop_piece_on<~Us>(their_hand, near)) continue;
    const Square beyond = NEIGHBOR_SQUARES[near][k];
    if (beyond != SQ_NONE && !ours.test(beyond) &&
        far_check<Us>(position, k, beyond, static_cast<uint8_t>(far >> (8 * k)))) {
      return true;
    }
  }
  return false;
}

// The pieces whose move could open one of our lines onto one of the targets: each stands alone
// between one of our sliders and a target, and is ours. The targets lie on the king's square or
// next to it.
template <Color Us>
Bitboard uncovering_pieces(const Position& position, Square king, const Bitboard& targets) {
  const auto& lines = escape_detail::NEIGHBOR_REACH[king];
  const Bitboard ours = position.pieces(Us);
  const Bitboard occupied = position.occupied();
  const Bitboard sliders = ((lines.orthogonals & (position.rook_dragon() | position.pieces(LANCE))) |
                            (lines.diagonals & position.bishop_horse())) &
                           ours;
  Bitboard pieces;
  for (const Square sq : sliders) {
    for (const Square target : slider_lines<Us>(type_of(position.piece_on(sq)), sq) & targets) {
      const Bitboard between = between_bb(sq, target) & occupied;
      if (between.exactly_one()) pieces |= between & ours;
    }
  }
  return pieces;
}

}  // namespace

template <Color Us>
std::optional<Bitboard> mating_pieces(const Position& position, Square king, const NeighborhoodScan<Us>& scan,
                                      uint8_t escapes) {
  if (escapes == 0) return std::nullopt;
  // An uncovered line could check the king, take an escape, or guard the checker.
  Bitboard targets = scan.escapes | square_bb(king);
  if (reaches_covering_check<Us>(position, king, COVER_TABLE[Us][escapes], scan, targets)) return std::nullopt;
  return uncovering_pieces<Us>(position, king, targets);
}

template std::optional<Bitboard> mating_pieces<BLACK>(const Position&, Square, const NeighborhoodScan<BLACK>&,
                                                      uint8_t);
template std::optional<Bitboard> mating_pieces<WHITE>(const Position&, Square, const NeighborhoodScan<WHITE>&,
                                                      uint8_t);

}  // namespace tavlon
