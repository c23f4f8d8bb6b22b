/*
 * Exposes an editable position state to Python: board, hands, side to move and ply. Setters check
 * their input before they write, so a refused value raises ValueError and leaves the state as it
 * was. Rules about the position as a whole are not checked on assignment; is_valid, validate and
 * validate_all build a Position from the state and examine that. A state comes from SFEN text,
 * from a copy or from an empty start.
 */
#include "classes/position_state.h"

#include "binding/class_def.h"
#include "binding/compare.h"
#include "board/position/parser.h"
#include "board/position/position.h"
#include "board/position/validation.h"
#include "classes/hand_bitboard.h"
#include "classes/pieces.h"
#include "classes/validation.h"
#include "types/text_form.h"

#include <string>
#include <tuple>
#include <vector>

namespace tavlon::py {
namespace {

// The largest value the 16-bit ply field can hold.
constexpr std::uint32_t MAX_PLY = 0xFFFF;

// Parser errors become a ValueError with the parser's text.
Result<PositionState> from_sfen(std::string_view sfen) {
  auto state = parse_sfen(sfen);
  if (!state) return fail(PyExc_ValueError, to_string(state.error()));
  return *state;
}

PositionState empty_state() {
  PositionState state;
  // Only the ply is set here; the other fields keep the defaults of PositionState.
  state.ply = 1;
  return state;
}

Result<PositionState> make_state(std::optional<std::string_view> sfen) {
  // Only a missing or None argument gives the empty state. A string, even "", goes to the parser.
  if (!sfen) return empty_state();
  return from_sfen(*sfen);
}

// Copies the squares into a new vector, so changing the list in Python does not change the state;
// set_piece does that.
std::vector<Piece> board(const PositionState& state) { return {state.board.begin(), state.board.end()}; }

Color side_to_move(const PositionState& state) { return state.side_to_move; }
void set_side_to_move(PositionState& state, const Color& color) { state.side_to_move = color; }

std::uint16_t ply(const PositionState& state) { return state.ply; }
// The argument is wider than the field so that a number just too large reaches the check: 65536 is
// refused here, where a plain narrowing would have stored 0.
Result<void> set_ply(PositionState& state, std::uint32_t ply) {
  if (ply > MAX_PLY) return fail(PyExc_ValueError, "ply must fit in uint16 range (0..65535)");
  state.ply = static_cast<std::uint16_t>(ply);
  return {};
}

// Has to run before a square is used as an index into the board array, since a Square value can
// also lie outside the board.
Result<Square> on_board(Square square) {
  if (square >= SQ_NB) return fail(PyExc_ValueError, "square must be on board");
  return square;
}

Result<Piece> piece_on(const PositionState& state, const Square& square) {
  // The lambda runs only for a square that passed the check; otherwise the error goes straight
  // back.
  return on_board(square).transform([&](Square sq) { return state.board[sq]; });
}

// A position is built from the state later (Board, validation), and its piece sets have no
// place for type 15 or for codes outside the two colours: such pieces are refused here, the
// one way pieces enter a state.
bool can_stand_on_board(Piece piece) {
  // The empty piece is accepted first, because its type would fail the later test. Code 16 is
  // refused for having a colour but no type, and 15 and 31 for being type 15.
  return piece == NO_PIECE || (piece < PIECE_NB && type_of(piece) != NO_PIECE_TYPE && type_of(piece) != GOLD_LIKE);
}

Result<void> set_piece(PositionState& state, const Square& square, const Piece& piece) {
  return on_board(square).and_then([&](Square sq) -> Result<void> {
    // The square has been checked by now, so a call with both arguments bad reports the square.
    // The piece is shown as a number, as its code may have no proper text.
    if (!can_stand_on_board(piece)) {
      return fail(PyExc_ValueError,
                  format_text("piece {} cannot stand on a board square", static_cast<int>(piece)));
    }
    state.board[sq] = piece;
    return {};
  });
}

std::tuple<Hand, Hand> hands(const PositionState& state) { return {state.hands[BLACK], state.hands[WHITE]}; }

Hand hand(const PositionState& state, const Color& color) { return state.hands[color]; }

// One mask for the count fields of all hand pieces, computed at compile time by moving each kind's
// maximum count to its place and joining the results. A maximum of 7 at shift 8 would add 0x700.
constexpr std::uint32_t HAND_FIELDS = [] {
  std::uint32_t fields = 0;
  for (std::size_t kind = 0; kind < HAND_PIECE_NB; ++kind) fields |= std::uint32_t{HAND_MAX_COUNT[kind]} << HAND_SHIFT[kind];
  return fields;
}();

// A Python Hand may hold any word (its arithmetic runs over into neighbouring fields); a
// position's hands must keep every bit between the count fields clear.
Result<void> set_hand(PositionState& state, const Color& color, const Hand& hand) {
  // Any bit outside the mask refuses the whole word, before the state is touched.
  if ((hand.raw() & ~HAND_FIELDS) != 0) {
    return fail(PyExc_ValueError, format_text("hand 0x{:x} has counts beyond their fields", hand.raw()));
  }
  state.hands[color] = hand;
  return {};
}

// The default in the type, true, has to agree with include_ply=True in the signature text below.
std::string to_sfen(const PositionState& state, Defaulted<bool, true> include_ply) {
  return state.to_sfen(include_ply.value);
}

// Returning by value makes the copy. Both copy() and __copy__ use it, so Python's copy.copy works
// too.
PositionState copy(const PositionState& state) { return state; }

std::optional<ValidationIssue> first_issue(const PositionState& state) {
  // The Position is built afresh on each call and nothing is kept, so the setters have no cached
  // result to invalidate.
  return validate(Position::from_position_state(state));
}

// No issue found means valid.
bool is_valid(const PositionState& state) { return !first_issue(state); }

// Raises the first issue as a ValueError and returns None when there is none, while is_valid
// answers the same question with a bool.
Result<void> validate_state(const PositionState& state) {
  if (auto issue = first_issue(state)) return fail(PyExc_ValueError, to_string(*issue));
  return {};
}

// Gives its findings back as a report object instead of raising.
ValidationReport validate_all_issues(const PositionState& state) {
  return {tavlon::validate_all(Position::from_position_state(state))};
}

std::string repr(const PositionState& state) {
  return format_text("PositionState(side_to_move={}, ply={}, sfen=\"{}\")", to_string(state.side_to_move), state.ply,
                     state.to_sfen(true));
}

}  // namespace

// The board and hands properties have no setter, so Python changes them through set_piece and
// set_hand, where the checks are.
ClassRecord& PyClass<PositionState>::record() {
  static ClassRecord record(ClassDef<PositionState>()
                                .constructor<"PositionState(sfen=None)", &make_state>()
                                .classmethod<"from_sfen($cls, sfen)", &from_sfen>()
                                .property<"board", &board>()
                                .property<"side_to_move", &side_to_move, &set_side_to_move, "color">()
                                .property<"ply", &ply, &set_ply>()
                                .property<"hands", &hands>()
                                .method<"piece_on($self, square)", &piece_on>()
                                .method<"set_piece($self, square, piece)", &set_piece>()
                                .method<"hand($self, color)", &hand>()
                                .method<"set_hand($self, color, hand)", &set_hand>()
                                .method<"to_sfen($self, include_ply=True)", &to_sfen>()
                                .method<"copy($self)", &copy>()
                                .method<"__copy__($self)", &copy>()
                                .method<"is_valid($self)", &is_valid>()
                                .method<"validate($self)", &validate_state>()
                                .method<"validate_all($self)", &validate_all_issues>()
                                .repr<&repr>()
                                .richcompare<&compare_with_own_class<PositionState>>()
                                .spec());
  return record;
}

}  // namespace tavlon::py
