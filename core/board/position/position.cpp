#include "board/position/position.h"

#include "board/lookup.h"
#include "board/position/filled_squares.h"
#include "board/position/handicap_preset.h"
#include "board/position/parser.h"
#include "board/position/piece_groups.h"
#include "board/position/sfen_writer.h"
#include "board/zobrist.h"
#include "types/internal_error.h"
#include "types/text_form.h"

#include <bit>
#include <cstring>

namespace tavlon {

std::string debug_string(ImpasseRule rule) {
  switch (rule) {
    case ImpasseRule::None: return "None";
    case ImpasseRule::Point24: return "Point24";
    case ImpasseRule::Point24Handicap: return "Point24Handicap";
    case ImpasseRule::Point27: return "Point27";
    case ImpasseRule::Point27Handicap: return "Point27Handicap";
    case ImpasseRule::TryRule: return "TryRule";
    case ImpasseRule::Unset: return "Unset";
  }
  return "None";
}

Position::Position() { set_startpos(); }

std::expected<Position, SfenError> Position::from_sfen(std::string_view sfen) {
  auto state = parse_sfen(sfen);
  if (!state) return std::unexpected(std::move(state.error()));
  return from_position_state(*state);
}

Position Position::from_position_state(const PositionState& state) {
  Position position{EmptyTag{}};
  position.set_from_state(state);
  return position;
}

void Position::set_startpos() {
  // Parsed once: every new position starts here.
  static const PositionState start = [] {
    auto state = parse_sfen(START_SFEN);
    if (!state) internal_error(format_text("Invalid startpos SFEN: {:?}", state.error()).c_str());
    return *state;
  }();
  set_from_state(start);
}

// One pass over the board fills the bitboards, the board key and the root's piece keys and
// material; the hands add theirs; then the pins, checks and check squares of the root.
void Position::set_from_state(const PositionState& state) {
  board_ = state.board;
  hands_ = state.hands;
  side_to_move_ = state.side_to_move;
  game_ply_ = state.ply;
  impasse_rule_ = ImpasseRule::None;
  declaration_points_ = {0, 0};
  StateInfo& root = states_.reset();
  scan_board(root);
  scan_hands(root);
  key_ = board_key_ ^ hand_key_;
  root.board_key = board_key_;
  root.hand_key = hand_key_;
  root.side_to_move_hand = hands_[side_to_move_];
  compute_attack_sets(root);
}

void Position::reset_state_stack() { set_from_state(to_position_state()); }

void Position::rebuild_unions() {
  golds_ = by_type_[GOLD] | by_type_[PRO_PAWN] | by_type_[PRO_LANCE] | by_type_[PRO_KNIGHT] |
           by_type_[PRO_SILVER];
  hdk_ = by_type_[HORSE] | by_type_[DRAGON] | by_type_[KING];
  bishop_horse_ = by_type_[BISHOP] | by_type_[HORSE];
  rook_dragon_ = by_type_[ROOK] | by_type_[DRAGON];
  silver_hdk_ = by_type_[SILVER] | hdk_;
  golds_hdk_ = golds_ | hdk_;
}

PositionState Position::to_position_state() const {
  PositionState state;
  state.hands = hands_;
  state.ply = game_ply_;
  state.board = board_;
  state.side_to_move = side_to_move_;
  return state;
}

std::string Position::to_sfen() const {
  return format_text("{} {}", sfen_without_ply(board_, side_to_move_, hands_), game_ply_);
}

int32_t Position::update_declaration_points() {
  int32_t black = 31;
  int32_t white = 31;
  switch (impasse_rule_) {
    case ImpasseRule::None:
    case ImpasseRule::TryRule:
    case ImpasseRule::Unset:
      return 31;
    case ImpasseRule::Point24:
    case ImpasseRule::Point24Handicap:
      break;
    case ImpasseRule::Point27:
    case ImpasseRule::Point27Handicap:
      black = 28;
      white = 27;
      break;
  }
  if (impasse_rule_ == ImpasseRule::Point24Handicap || impasse_rule_ == ImpasseRule::Point27Handicap) {
    const Bitboard majors = pieces(BISHOP, ROOK, HORSE, DRAGON);
    int32_t total = occupied_.popcount() + 4 * majors.popcount();
    for (const Hand hand : hands_) {
      for (const HandPiece kind : {HAND_PAWN, HAND_LANCE, HAND_KNIGHT, HAND_SILVER, HAND_GOLD}) {
        total += static_cast<int32_t>(hand.count(kind));
      }
      total += 5 * static_cast<int32_t>(hand.count(HAND_BISHOP) + hand.count(HAND_ROOK));
    }
    if (total != 56) white += total - 56;
  }
  declaration_points_ = {black, white};
  return black;
}

Move32 Position::move32_from_move(Move move) const {
  if (move.is_special()) return Move32(move.raw());
  const Square to = move.to();
  if (to >= SQ_NB) return Move32{};
  if (move.is_drop()) {
    const PieceType type = move.dropped_piece();
    if (type < PAWN || type > GOLD) return Move32{};
    // A drop never promotes: its promotion flag is dropped here.
    return Move32(Move::new_drop(type, to), make_piece(side_to_move_, type));
  }
  const Square from = move.from();
  if (from >= SQ_NB) return Move32{};
  const Piece piece = board_[from];
  if (piece == NO_PIECE || color_of(piece) != side_to_move_) return Move32{};
  if (!move.is_promotion()) return Move32::new_normal(from, to, piece);
  if (!is_promotable(type_of(piece))) return Move32{};
  return Move32::new_promote(from, to, piece);
}

namespace {

// The king square rule of a rebuild: with two kings of one colour, the higher square.
Square highest_square(Bitboard bb) {
  if (bb.second() != 0) return Square(63 + std::bit_width(bb.second()) - 1);
  if (bb.first() != 0) return Square(std::bit_width(bb.first()) - 1);
  return SQ_NONE;
}

}  // namespace

// Keys and per-ply state computed from scratch, for set-up.

// The squares holding a byte are found eight at a time; only they add keys, material and
// bitboards, one word of the bitboards at a time.
void Position::scan_board(StateInfo& root) {
  by_type_ = {};
  std::array<Bitboard, COLOR_NB> colors{};
  uint64_t board_key = 0;
  auto [low, high] = filled_squares(board_);
  high = high << 1 | low >> 63;
  low &= Bitboard::FIRST_MASK;
  const Bitboard filled{low, high};
  // Sums kept in locals, not in the record, so they stay in registers through the loop.
  struct {
    std::array<uint64_t, COLOR_NB> non_pawn_key{};
    uint64_t pawn_key = ZOBRIST_PAWN_SEED;
    uint64_t minor_key = 0;
  } keys;
  uint64_t material_key = 0;
  int32_t material_value = 0;
  const auto add_word = [&](uint64_t rest, bool second, uint8_t first_square) {
    for (; rest != 0; rest &= rest - 1) {
      const auto sq = Square(first_square + std::countr_zero(rest));
      const uint64_t bit = rest & (0 - rest);
      const Bitboard square = second ? Bitboard{0, bit} : Bitboard{bit, 0};
      const Piece piece = board_[sq];
      if (piece >= PIECE_NB) [[unlikely]] internal_error("piece index out of range");
      board_key ^= ZOBRIST_PSQ[piece][sq];
      toggle_group_keys(keys, piece, sq);
      material_key += ZOBRIST_PSQ[piece][SQ_1I];
      material_value += signed_value(piece);
      by_type_[type_of(piece)] |= square;
      colors[color_of(piece)] |= square;
    }
  };
  add_word(low, false, 0);
  add_word(high, true, 63);
  root.non_pawn_key = keys.non_pawn_key;
  root.pawn_key = keys.pawn_key;
  root.minor_key = keys.minor_key;
  root.material_key = material_key;
  root.material_value = material_value;
  // A piece whose type bits are 0 has a key but no bitboard, like an empty square.
  occupied_ = filled.andnot(by_type_[NO_PIECE_TYPE]);
  by_type_[NO_PIECE_TYPE] = {};
  by_color_ = {colors[BLACK] & occupied_, colors[WHITE] & occupied_};
  rebuild_unions();
  // With two kings of one colour the one on the higher square is kept.
  for (const Color c : {BLACK, WHITE}) king_squares_[c] = highest_square(pieces(c, KING));
  if (side_to_move_ == WHITE) board_key ^= ZOBRIST_SIDE;
  board_key_ = board_key;
}

// The hand key is a sum, so a held piece entering or leaving adds or subtracts one key.
void Position::scan_hands(StateInfo& root) {
  uint64_t hand_key = 0;
  for (uint8_t k = 0; k < HAND_PIECE_NB; ++k) {
    const auto kind = HandPiece(k);
    const PieceType type = to_piece_type(kind);
    const uint32_t black = hands_[BLACK].count(kind);
    const uint32_t white = hands_[WHITE].count(kind);
    hand_key += black * ZOBRIST_HAND[BLACK][type] + white * ZOBRIST_HAND[WHITE][type];
    root.material_value += (static_cast<int32_t>(black) - static_cast<int32_t>(white)) * PIECE_VALUES[type];
  }
  hand_key_ = hand_key;
}

void Position::compute_attack_sets(StateInfo& record) const {
  record.checkers = compute_checkers();
  record.several_kings = has_several_kings();
  record.waiting_side_in_check = is_waiting_side_in_check();
}

bool Position::has_several_kings() const {
  return pieces(BLACK, KING).more_than_one() || pieces(WHITE, KING).more_than_one();
}

bool Position::is_waiting_side_in_check() const {
  return attackers_to(side_to_move_, king_squares_[~side_to_move_], occupied_).any();
}

void Position::do_move(Move32 move) { make_move<false>(move, std::nullopt); }

void Position::do_search_move(Move32 move) { make_move<false, true>(move, std::nullopt); }

MoveDelta Position::do_move_with_delta(Move32 move, bool gives_check) {
  return make_move<true>(move, gives_check);
}

template <bool WithDelta, bool Searching>
MoveDelta Position::make_move(Move32 move, std::optional<bool> given_check) {
  const Color us = side_to_move_;
  const Color them = ~us;
  // Records never move, so the previous one stays valid while the new one is filled.
  const StateInfo& prev = states_.current();
  StateInfo& st = states_.push();
  if constexpr (!Searching) {
    st.non_pawn_key = prev.non_pawn_key;
    st.pawn_key = prev.pawn_key;
    st.minor_key = prev.minor_key;
    st.material_key = prev.material_key;
    st.material_value = prev.material_value;
  }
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
    hand_key -= ZOBRIST_HAND[us][type];
    if constexpr (!Searching) {
      st.material_key += ZOBRIST_PSQ[piece][SQ_1I];
      toggle_group_keys(st, piece, to);
    }
  } else {
    const Square from = move.from();
    const Piece moved = board_[from];
    captured = board_[to];
    if (captured != NO_PIECE) {
      const PieceType captured_type = type_of(captured);
      int32_t value_change = signed_value(captured);
      uint32_t count_before = 0;
      remove_piece(to);
      // A captured king (possible only when the side not to move was left in check) goes to no
      // hand; its colour's king square follows the kings left on the board.
      if (has_hand_kind(captured_type)) {
        const PieceType base = demote(captured_type);
        const HandPiece kind = to_hand_piece(base);
        count_before = hands_[us].count(kind);
        hands_[us].add(kind);
        hand_key += ZOBRIST_HAND[us][base];
        value_change += signed_value(make_piece(color_of(captured), base));
      } else if (captured_type == KING) {
        king_squares_[them] = highest_square(pieces(them, KING));
      }
      board_key ^= ZOBRIST_PSQ[captured][to];
      if constexpr (!Searching) {
        st.material_value -= value_change;
        st.material_key -= ZOBRIST_PSQ[captured][SQ_1I];
        toggle_group_keys(st, captured, to);
      }
      if constexpr (WithDelta) delta.captured = MoveDelta::Capture{captured, count_before};
    }
    const Piece placed = move.is_promotion() ? promote(moved) : moved;
    relocate_piece(from, to, placed);
    if (type_of(moved) == KING) king_squares_[us] = highest_square(pieces(us, KING));
    const uint64_t from_key = ZOBRIST_PSQ[moved][from];
    const uint64_t to_key = ZOBRIST_PSQ[placed][to];
    board_key ^= from_key ^ to_key;
    if constexpr (!Searching) {
      if (placed == moved) {
        toggle_group_keys(st, moved, from_key ^ to_key);
      } else {
        // Only a promotion changes the material and can move the piece to another key group.
        st.material_key += ZOBRIST_PSQ[placed][SQ_1I] - ZOBRIST_PSQ[moved][SQ_1I];
        st.material_value += signed_value(placed) - signed_value(moved);
        toggle_group_keys(st, moved, from_key);
        toggle_group_keys(st, placed, to_key);
      }
    }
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
  st.board_key = board_key;
  st.hand_key = hand_key;

  const bool regular = !prev.several_kings && !prev.waiting_side_in_check;
  bool gives_check = false;
  if (!regular) [[unlikely]] {
    // A check that stood before the move, or one on a king other than the one the check test
    // looks at, escapes the incremental answer: take everything from the board.
    st.checkers = compute_checkers();
    st.several_kings = has_several_kings();
    st.waiting_side_in_check = is_waiting_side_in_check();
    gives_check = st.checkers.any();
  } else {
    // Every piece of ours that attacks their king: the moved piece and any slider it uncovered.
    const Square from = move.is_drop() ? SQ_NONE : move.from();
    if (!given_check) {
      st.checkers = checkers_after_move(from, to);
      gives_check = st.checkers.any();
    } else {
      gives_check = *given_check;
      st.checkers = gives_check ? checkers_after_move(from, to) : Bitboard{};
    }
    st.several_kings = false;
    st.waiting_side_in_check = false;
  }
  st.continuous_checks = prev.continuous_checks;
  st.continuous_checks[us] = gives_check ? static_cast<uint16_t>(prev.continuous_checks[us] + 2) : 0;
  st.plies_from_root = static_cast<uint16_t>(prev.plies_from_root + 1);
  st.side_to_move_hand = hands_[them];
  if constexpr (!Searching) find_repetition(st);
  // Pins and check squares wait for their first reader; the record's old sets are dropped.
  st.attack_sets.known_ = 0;
  st.last_move = move;
  st.captured_piece = captured;
  return delta;
}

std::expected<void, UndoError> Position::undo_move() {
  if (states_.top() == 0) return std::unexpected(UndoError::StackUnderflow);
  const StateInfo& undone = states_.current();
  const Move32 move = undone.last_move;
  const Piece captured = undone.captured_piece;
  states_.pop();
  const StateInfo& restored = states_.current();
  board_key_ = restored.board_key;
  hand_key_ = restored.hand_key;
  key_ = board_key_ ^ hand_key_;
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
    const Piece moved = move.is_promotion() ? Piece(make_piece(us, demote(type_of(placed)))) : placed;
    relocate_piece(to, from, moved);
    if (type_of(moved) == KING) king_squares_[us] = highest_square(pieces(us, KING));
    if (captured != NO_PIECE) {
      put_piece(captured, to);
      const PieceType captured_type = type_of(captured);
      if (has_hand_kind(captured_type)) {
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
