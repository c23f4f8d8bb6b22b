/*
 * Makes and takes back moves, keeping the square array, bitboards, hands, king squares and hash
 * keys of a Position in step. make_move pushes a new state record, carries the previous keys into
 * it, adjusts them for each piece that changes, and then derives the repetition and check data.
 * undo_move reverses the board and hand changes but reads the keys back from the record beneath,
 * so moves must be undone in the reverse of the order they were made. Both call rebuild_unions
 * once, after the last piece has been placed.
 */
#include <bit>

#include "board/position/piece_groups.h"
#include "board/position/position.h"
#include "board/zobrist.h"
#include "types/internal_error.h"

namespace tavlon {

namespace {

// The king square rule of a rebuild: with two kings of one colour, the higher square.
Square highest_square(Bitboard bb) {
  // The second word holds the squares from 63 up, so it is tried first. Its bit 2 alone gives a
  // bit width of 3 and square 63 + 3 - 1 = 65.
  if (bb.second() != 0) return Square(63 + std::bit_width(bb.second()) - 1);
  if (bb.first() != 0) return Square(std::bit_width(bb.first()) - 1);
  return SQ_NONE;
}

}  // namespace

// Pieces whose type bits are 0 never enter the bitboards, as in a rebuild.
void Position::put_piece(Piece piece, Square sq) {
  board_[sq] = piece;
  const PieceType type = type_of(piece);
  if (type == NO_PIECE_TYPE) return;
  by_type_[type].set(sq);
  by_color_[color_of(piece)].set(sq);
  occupied_.set(sq);
}

void Position::remove_piece(Square sq) {
  // Read before the square is emptied, because the piece's type and colour choose the bitboards to
  // clear.
  const Piece piece = board_[sq];
  board_[sq] = NO_PIECE;
  by_type_[type_of(piece)].clear(sq);
  by_color_[color_of(piece)].clear(sq);
  occupied_.clear(sq);
}

void Position::do_move(Move32 move) {
  // The check test needs the position before the move, so it runs ahead of make_move. It is
  // skipped when the opponent has no king.
  const bool check = king_squares_[~side_to_move_] != SQ_NONE && gives_check(move);
  make_move<false>(move, check);
}

// The caller's gives_check is used as given. It decides both the check streak and whether checkers
// are looked up, so it must be right for this move.
MoveDelta Position::do_move_with_delta(Move32 move, bool gives_check) {
  return make_move<true>(move, gives_check);
}

// With WithDelta false, only the mover's colour is filled in the returned delta.
template <bool WithDelta>
MoveDelta Position::make_move(Move32 move, bool gives_check) {
  const Color us = side_to_move_;
  const Color them = ~us;
  // Records never move, so the previous one stays valid while the new one is filled.
  const StateInfo& prev = states_.current();
  StateInfo& st = states_.push();
  st.non_pawn_key = prev.non_pawn_key;
  st.pawn_key = prev.pawn_key;
  st.minor_key = prev.minor_key;
  st.material_key = prev.material_key;
  st.material_value = prev.material_value;
  uint64_t board_key = board_key_;
  uint64_t hand_key = hand_key_;

  MoveDelta delta;
  delta.color = us;
  const Square to = move.to();
  Piece captured = NO_PIECE;
  if (move.is_drop()) {
    const PieceType type = move.dropped_piece();
    const Piece piece = make_piece(us, type);
    const HandPiece kind = to_hand_piece(type);
    if constexpr (WithDelta) {
      delta.kind = MoveDelta::Kind::Drop;
      delta.piece_type = type;
      delta.hand_count_before = hands_[us].count(kind);
      delta.to = to;
    }
    put_piece(piece, to);
    hands_[us].sub(kind);
    board_key ^= ZOBRIST_PSQ[piece][to];
    // Hand keys are added and subtracted rather than XORed, so equal pieces accumulate: two pawns
    // in hand count twice, where XOR would cancel them.
    hand_key -= ZOBRIST_HAND[us][type];
    // The material key ignores where a piece stands, so the entry of one fixed square, 1I,
    // represents the piece everywhere. The material value does not change on a drop, since the
    // capture already credited the piece in hand.
    st.material_key += ZOBRIST_PSQ[piece][SQ_1I];
    toggle_group_keys(st, piece, to);
  } else {
    const Square from = move.from();
    const Piece moved = board_[from];
    captured = board_[to];
    if (captured != NO_PIECE) {
      const PieceType captured_type = type_of(captured);
      int32_t value_change = signed_value(captured);
      uint32_t count_before = 0;
      // The captured piece must go before the mover arrives; otherwise its bits would stay set in
      // its own type and colour bitboards.
      remove_piece(to);
      // A captured king (possible only when the side not to move was left in check) goes to no
      // hand; its colour's king square follows the kings left on the board.
      if (has_hand_kind(captured_type)) {
        const PieceType base = demote(captured_type);
        const HandPiece kind = to_hand_piece(base);
        count_before = hands_[us].count(kind);
        hands_[us].add(kind);
        hand_key += ZOBRIST_HAND[us][base];
        // A capture counts twice: the opponent loses the piece as it stood and the mover gains its
        // unpromoted form. If those were worth 9 and 5, the balance would shift by 14.
        value_change += signed_value(make_piece(color_of(captured), base));
      } else if (captured_type == KING) {
        king_squares_[them] = highest_square(pieces(them, KING));
      }
      st.material_value -= value_change;
      board_key ^= ZOBRIST_PSQ[captured][to];
      st.material_key -= ZOBRIST_PSQ[captured][SQ_1I];
      toggle_group_keys(st, captured, to);
      if constexpr (WithDelta) delta.captured = MoveDelta::Capture{captured, count_before};
    }
    remove_piece(from);
    const Piece placed = move.is_promotion() ? promote(moved) : moved;
    put_piece(placed, to);
    // Looked up again instead of set to the target square, because with two kings of one colour
    // the higher square counts, and that may be the king that did not move.
    if (type_of(moved) == KING) king_squares_[us] = highest_square(pieces(us, KING));
    board_key ^= ZOBRIST_PSQ[moved][from] ^ ZOBRIST_PSQ[placed][to];
    // This difference and the next are zero unless the move promotes, since otherwise the placed
    // piece equals the moved one.
    st.material_key += ZOBRIST_PSQ[placed][SQ_1I] - ZOBRIST_PSQ[moved][SQ_1I];
    st.material_value += signed_value(placed) - signed_value(moved);
    toggle_group_keys(st, moved, from);
    toggle_group_keys(st, placed, to);
    if constexpr (WithDelta) {
      delta.kind = MoveDelta::Kind::Board;
      delta.from = from;
      delta.to = to;
      delta.moved_piece_before = moved;
      delta.moved_piece_after = placed;
    }
  }
  rebuild_unions();

  side_to_move_ = them;
  ++game_ply_;
  board_key ^= ZOBRIST_SIDE;
  board_key_ = board_key;
  hand_key_ = hand_key;
  key_ = board_key ^ hand_key;
  // undo_move restores both keys from the record, so they are stored there as well as in the
  // position.
  st.board_key = board_key;
  st.hand_key = hand_key;

  st.continuous_checks = prev.continuous_checks;
  // The streak grows by 2 because a side moves every second ply: three checks in a row give 6, and
  // a quiet move resets it to 0. The opponent's streak is carried over unchanged.
  st.continuous_checks[us] = gives_check ? static_cast<uint16_t>(prev.continuous_checks[us] + 2) : 0;
  st.plies_from_root = static_cast<uint16_t>(prev.plies_from_root + 1);
  st.side_to_move_hand = hands_[them];
  // The keys, streaks, ply distance and hand are stored above, so the record passed here already
  // describes the new position.
  find_repetition(st);

  compute_blockers(BLACK, st);
  compute_blockers(WHITE, st);
  compute_check_squares(them, st);
  // Every piece of ours that attacks their king: the moved piece and any slider it uncovered.
  st.checkers = gives_check ? attackers_to(us, king_squares_[them], occupied_) : Bitboard{};
  st.last_move = move;
  st.captured_piece = captured;
  return delta;
}

std::expected<void, UndoError> Position::undo_move() {
  // The root record has no move to take back; the error is returned before anything changes.
  if (states_.top() == 0) return std::unexpected(UndoError::StackUnderflow);
  const StateInfo& undone = states_.current();
  const Move32 move = undone.last_move;
  const Piece captured = undone.captured_piece;
  states_.pop();
  const StateInfo& restored = states_.current();
  board_key_ = restored.board_key;
  hand_key_ = restored.hand_key;
  key_ = board_key_ ^ hand_key_;
  // Flipped first, so that below us means the side that made the move being undone.
  side_to_move_ = ~side_to_move_;
  --game_ply_;

  const Color us = side_to_move_;
  const Square to = move.to();
  if (move.is_drop()) {
    const PieceType type = move.dropped_piece();
    if (type < PAWN || type > GOLD) internal_error("dropped piece must map to hand");
    remove_piece(to);
    hands_[us].add(to_hand_piece(type));
  } else {
    const Square from = move.from();
    const Piece placed = board_[to];
    // The original piece is derived from the one now on the target square, demoted if the move
    // promoted it.
    const Piece moved = move.is_promotion() ? Piece(make_piece(us, demote(type_of(placed)))) : placed;
    remove_piece(to);
    put_piece(moved, from);
    if (type_of(moved) == KING) king_squares_[us] = highest_square(pieces(us, KING));
    if (captured != NO_PIECE) {
      put_piece(captured, to);
      const PieceType captured_type = type_of(captured);
      if (has_hand_kind(captured_type)) {
        // The capture added the unpromoted form, so that is what leaves the hand: a captured
        // promoted pawn is taken back as a pawn.
        hands_[us].sub(to_hand_piece(demote(captured_type)));
      } else if (captured_type == KING) {
        king_squares_[~us] = highest_square(pieces(~us, KING));
      }
    }
  }
  rebuild_unions();
  return {};
}

}  // namespace tavlon
