#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "board/position/move_delta.h"
#include "board/position/piece_groups.h"
#include "board/position/position_state.h"
#include "board/position/sfen_error.h"
#include "board/state_info.h"
#include "types/bitboard.h"
#include "types/color.h"
#include "types/hand.h"
#include "types/moves.h"
#include "types/piece.h"
#include "types/square.h"
#include "types/undo_error.h"

namespace tavlon {

// The entering-king declaration rule. Every constructor sets None and nothing sets another.
enum class ImpasseRule : uint8_t { None, Point24, Point24Handicap, Point27, Point27Handicap, TryRule, Unset };

// The variant name: "None", "Point24", ...
std::string debug_string(ImpasseRule rule);

// The one mutable game state: board, piece sets, hands, keys, side to move, ply, king squares
// and the per-ply state stack from the root to the current ply.
class Position {
 public:
  // The standard start position.
  Position();

  // Parses the text and builds the position; nothing about the rules is checked.
  static std::expected<Position, SfenError> from_sfen(std::string_view sfen);
  // A new position from raw parts; every board byte must be 0-31 (parsers never give more).
  static Position from_position_state(const PositionState& state);

  // Replaces the contents by the standard start position, keeping the first state block.
  void set_startpos();
  // Replaces the contents by raw parts in place, keeping the first state block (the 32-byte
  // decoders use it); every board byte must be 0-31.
  void set_from_state(const PositionState& state);

  // ---- Board and piece sets ----
  Piece piece_on(Square sq) const { return board_[sq]; }
  const std::array<Piece, SQ_NB>& board() const { return board_; }
  Bitboard occupied() const { return occupied_; }
  Bitboard pieces() const { return occupied_; }
  Bitboard pieces(Color c) const { return by_color_[c]; }
  // Pieces of any of the given types, both colours.
  template <class... More>
  Bitboard pieces(PieceType pt, More... more) const {
    return (by_type_[pt] | ... | by_type_[more]);
  }
  template <class... More>
  Bitboard pieces(Color c, PieceType pt, More... more) const {
    return pieces(pt, more...) & by_color_[c];
  }
  // Gold and the four promoted minors.
  Bitboard golds() const { return golds_; }
  // Horse, dragon, king.
  Bitboard hdk() const { return hdk_; }
  Bitboard bishop_horse() const { return bishop_horse_; }
  Bitboard rook_dragon() const { return rook_dragon_; }
  Bitboard silver_hdk() const { return silver_hdk_; }
  Bitboard golds_hdk() const { return golds_hdk_; }
  // SQ_NONE when that colour has no king on the board.
  Square king_square(Color c) const { return king_squares_[c]; }
  Hand hand(Color c) const { return hands_[c]; }
  // The opponent's pieces that c could not take into its hand, the count of their kind being
  // at its field's maximum: capturing one is no legal move. Empty in every game from the start.
  Bitboard unholdable_pieces(Color c) const {
    if (!hands_[c].has_full_field()) [[likely]] return {};
    return pieces_of_full_kinds(c);
  }
  const std::array<Hand, COLOR_NB>& hands() const { return hands_; }
  Color side_to_move() const { return side_to_move_; }
  uint16_t game_ply() const { return game_ply_; }

  // ---- Keys ----
  // board_key ^ hand_key: the position key and the book key.
  uint64_t key() const { return key_; }
  uint64_t board_key() const { return board_key_; }
  uint64_t hand_key() const { return hand_key_; }

  ImpasseRule impasse_rule() const { return impasse_rule_; }
  int32_t declaration_points(Color c) const { return declaration_points_[c]; }
  // The points Black needs under the current rule; stores both colours' points.
  int32_t update_declaration_points();

  // ---- Current ply ----
  const StateInfo& state() const { return states_.current(); }
  const StateStack& states() const { return states_; }
  std::size_t state_index() const { return states_.top(); }
  Bitboard checkers() const { return state().checkers; }
  bool in_check() const { return state().checkers.any(); }
  // These three sit in the loops of move generation and the mate search: always inlined, so
  // that a set already computed costs a test of its mark and a load. The first read of a ply
  // fills its sets in, so even const reads of one position belong to one thread at a time.
  // Pieces of either colour that alone stand between c's king and an enemy slider aimed at it.
  [[gnu::always_inline]] Bitboard blockers_for_king(Color c) const { return pins_of(c).blockers_for_king_[c]; }
  // The enemy sliders pinning a piece of c against c's king.
  [[gnu::always_inline]] Bitboard pinners(Color c) const { return pins_of(c).pinners_[c]; }
  // Squares from which a piece of this type of the side to move would check the enemy king.
  [[gnu::always_inline]] Bitboard check_squares(PieceType pt) const {
    const CheckSlot slot = CHECK_SLOT_OF[pt];
    return slot == NO_CHECK_SLOT ? Bitboard{} : check_sets().check_squares_[slot];
  }
  // A colour with several kings or the side not to move in check: positions only set-up gives,
  // where the move generator and the mate search take the slow road the legality test defines.
  bool is_irregular() const { return state().several_kings || state().waiting_side_in_check; }
  Move32 last_move() const { return state().last_move; }
  Piece captured_piece() const { return state().captured_piece; }
  RepetitionState repetition_state() const { return state().repetition_state; }

  // ---- Set-up from scratch ----
  // Makes the current position the root state, freeing every state block but the first.
  void reset_state_stack();

  // ---- SFEN ----
  std::string to_sfen() const;
  PositionState to_position_state() const;

  // ---- Moves ----
  // Widens a 16-bit move by the piece after the move; MOVE_NONE's Move32 (0) when it cannot be
  // widened here. Special moves pass through unchanged. Legality is not checked.
  Move32 move32_from_move(Move move) const;

  // ---- Attack queries (attacks.cpp) ----
  template <Color C>
  bool is_attacked_by(Square sq, Bitboard occupancy) const;
  bool is_attacked_by(Color c, Square sq, Bitboard occupancy) const;
  bool is_attacked_by_black(Square sq, Bitboard occupancy) const { return is_attacked_by<BLACK>(sq, occupancy); }
  bool is_attacked_by_white(Square sq, Bitboard occupancy) const { return is_attacked_by<WHITE>(sq, occupancy); }
  // Pieces of both colours attacking the square; empty for SQ_NONE.
  Bitboard attackers_to(Square sq, Bitboard occupancy) const;
  Bitboard attackers_to(Color c, Square sq, Bitboard occupancy) const;

  // ---- Legality (legality.cpp) ----
  // Moving a piece of colour c from `from` to `to` keeps c's king out of a pin's line.
  bool is_move_pin_safe(Color c, Square from, Square to) const;
  // For a checking pawn drop of the side to move on sq: false exactly when it mates.
  bool pawn_drop_avoids_mate(Square sq) const;
  bool is_pseudo_legal(Move move) const;
  bool is_pseudo_legal_move32(Move32 move) const;
  // King safety and pins, for a move already known to be pseudo-legal.
  bool is_legal_after_pseudo(Move32 move) const;
  // The full test: pseudo-legality, the promotion zone, then king safety and pins.
  bool is_legal_move32(Move32 move) const;
  bool gives_check(Move32 move) const;

  // ---- Making and unmaking moves (updates.cpp) ----
  // The move must be legal here; the state records the value as given (a piece field of 0
  // included). The checkers are read from the board after the move.
  void do_move(Move32 move);
  // The same for a search that tracks repetitions itself and takes the move back before anything
  // else reads the position: the new record leaves out the piece-group keys, the material and the
  // repetition state, which only the game's own readers use.
  void do_search_move(Move32 move);
  // The same with the gives-check answer from the caller, reporting what changed on the board.
  MoveDelta do_move_with_delta(Move32 move, bool gives_check);
  // Takes back the move that led to the current state (read from the state itself).
  std::expected<void, UndoError> undo_move();

  // Field-wise equality, state records from the root to the current ply included; a record's
  // pins and check squares, which follow from the board of its ply, are compared where both
  // records have computed them.
  friend bool operator==(const Position&, const Position&) = default;

 private:
  struct EmptyTag {};
  explicit Position(EmptyTag) {}

  void rebuild_unions();
  // Set-up: bitboards, king squares, board key and the root's piece keys and material.
  void scan_board(StateInfo& root);
  // Set-up: hand key and the hands' material.
  void scan_hands(StateInfo& root);
  // Checkers and the flags of positions only set-up gives; pins and check squares wait for
  // their first use.
  void compute_attack_sets(StateInfo& record) const;
  Bitboard pieces_of_full_kinds(Color c) const;
  // The current record's sets, computed from the board first if they are not yet. Readers ask
  // again and again (a move list, a mate search), and only the first asks for the work: the
  // test stays small enough to inline and the work stays out of line.
  [[gnu::always_inline]] const AttackSets& pins_of(Color c) const {
    AttackSets& sets = state().attack_sets;
    if ((sets.known_ & AttackSets::pins_bit(c)) == 0) [[unlikely]] compute_blockers(c, sets);
    return sets;
  }
  [[gnu::always_inline]] const AttackSets& check_sets() const {
    AttackSets& sets = state().attack_sets;
    if ((sets.known_ & AttackSets::CHECK_SQUARES_BIT) == 0) [[unlikely]] compute_check_squares(sets);
    return sets;
  }
  // Fill in one group of the current record's sets: a cache of what the board implies, which
  // the record holds as mutable.
  [[gnu::noinline]] void compute_blockers(Color c, AttackSets& sets) const;
  [[gnu::noinline]] void compute_check_squares(AttackSets& sets) const;
  Bitboard compute_checkers() const;
  // Whether the piece on sq attacks target under the current occupancy.
  bool piece_attacks(Square sq, Square target) const;
  // After a move from `from` (SQ_NONE for a drop) to `to` by the side that just moved, which
  // attacked nothing of the enemy king before it: the pieces that attack that king now.
  Bitboard checkers_after_move(Square from, Square to) const;
  bool has_several_kings() const;
  bool is_waiting_side_in_check() const;
  void find_repetition(StateInfo& record) const;
  // Without a check answer from the caller the checkers are read from the board after the move.
  template <bool WithDelta, bool Searching = false>
  MoveDelta make_move(Move32 move, std::optional<bool> given_check);

  // Pieces whose type bits are 0 never enter the bitboards, as in a set-up.
  void put_piece(Piece piece, Square sq) {
    board_[sq] = piece;
    const PieceType type = type_of(piece);
    if (type == NO_PIECE_TYPE) return;
    by_type_[type].set(sq);
    by_color_[color_of(piece)].set(sq);
    occupied_.set(sq);
  }
  // The piece on `from` goes to the empty `to` as `placed` (itself, promoted or demoted): one
  // mask of both squares moves the bits of its colour and of the occupancy.
  void relocate_piece(Square from, Square to, Piece placed) {
    const Piece moved = board_[from];
    const Bitboard from_bb = SQUARE_BITBOARDS[from];
    const Bitboard to_bb = SQUARE_BITBOARDS[to];
    board_[from] = NO_PIECE;
    board_[to] = placed;
    by_type_[type_of(moved)] ^= from_bb;
    by_type_[type_of(placed)] ^= to_bb;
    by_color_[color_of(placed)] ^= from_bb | to_bb;
    occupied_ ^= from_bb | to_bb;
  }
  void remove_piece(Square sq) {
    const Piece piece = board_[sq];
    board_[sq] = NO_PIECE;
    by_type_[type_of(piece)].clear(sq);
    by_color_[color_of(piece)].clear(sq);
    occupied_.clear(sq);
  }

  std::array<Piece, SQ_NB> board_{};
  std::array<Bitboard, PIECE_TYPE_NB> by_type_{};
  std::array<Bitboard, COLOR_NB> by_color_{};
  Bitboard occupied_{};
  Bitboard golds_{};
  Bitboard hdk_{};
  Bitboard bishop_horse_{};
  Bitboard rook_dragon_{};
  Bitboard silver_hdk_{};
  Bitboard golds_hdk_{};
  std::array<Hand, COLOR_NB> hands_{};
  uint64_t key_ = 0;
  uint64_t board_key_ = 0;
  uint64_t hand_key_ = 0;
  Color side_to_move_ = BLACK;
  ImpasseRule impasse_rule_ = ImpasseRule::None;
  std::array<int32_t, COLOR_NB> declaration_points_{};
  uint16_t game_ply_ = 0;
  std::array<Square, COLOR_NB> king_squares_{SQ_NONE, SQ_NONE};
  StateStack states_;
};

// The promotion-zone test of a move's promotion flag: true without the flag, else when the
// origin or the destination lies in c's zone.
bool can_promote(Color c, Move move);

}  // namespace tavlon
