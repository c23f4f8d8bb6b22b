#include "board/position/position.h"

#include "board/lookup.h"
#include "board/position/handicap_preset.h"
#include "board/position/parser.h"
#include "board/position/sfen_writer.h"
#include "types/internal_error.h"

#include <format>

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
  auto state = parse_sfen(START_SFEN);
  if (!state) internal_error(std::format("Invalid startpos SFEN: {:?}", state.error()).c_str());
  set_from_state(*state);
}

void Position::set_from_state(const PositionState& state) {
  force_lookup_tables();
  for (const Piece piece : state.board) {
    if (piece >= PIECE_NB) internal_error("piece index out of range");
  }
  board_ = state.board;
  hands_ = state.hands;
  side_to_move_ = state.side_to_move;
  game_ply_ = state.ply;
  impasse_rule_ = ImpasseRule::None;
  declaration_points_ = {0, 0};
  rebuild_bitboards();
  const auto [board_key, hand_key] = compute_keys();
  board_key_ = board_key;
  hand_key_ = hand_key;
  key_ = board_key ^ hand_key;
  reset_state_stack();
}

void Position::rebuild_unions() {
  golds_ = by_type_[GOLD] | by_type_[PRO_PAWN] | by_type_[PRO_LANCE] | by_type_[PRO_KNIGHT] |
           by_type_[PRO_SILVER];
  hdk_ = by_type_[HORSE] | by_type_[DRAGON] | by_type_[KING];
  bishop_horse_ = by_type_[BISHOP] | by_type_[HORSE];
  rook_dragon_ = by_type_[ROOK] | by_type_[DRAGON];
  silver_hdk_ = by_type_[SILVER] | hdk_;
  golds_hdk_ = golds_ | hdk_;
}

void Position::rebuild_bitboards() {
  by_type_ = {};
  by_color_ = {};
  occupied_ = {};
  king_squares_ = {SQ_NONE, SQ_NONE};
  for (uint8_t s = 0; s < SQ_NB; ++s) {
    const auto sq = Square(s);
    const Piece piece = board_[sq];
    const PieceType type = type_of(piece);
    if (type == NO_PIECE_TYPE) continue;
    by_type_[type].set(sq);
    by_color_[color_of(piece)].set(sq);
    occupied_.set(sq);
    // With two kings of one colour the one on the higher square is kept.
    if (type == KING) king_squares_[color_of(piece)] = sq;
  }
  rebuild_unions();
  // Only the derived fields are written; keys, hand, repetition and move fields are kept.
  compute_state_info(states_.current());
}

void Position::reset_state_stack() {
  StateInfo root;
  root.board_key = board_key_;
  root.hand_key = hand_key_;
  root.side_to_move_hand = hands_[side_to_move_];
  compute_state_info(root);
  states_.reset(root);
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
  return std::format("{} {}", sfen_without_ply(board_, side_to_move_, hands_), game_ply_);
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

}  // namespace tavlon
