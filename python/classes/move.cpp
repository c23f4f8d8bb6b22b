/*
 * Binds the 16-bit Move and the 32-bit Move32 to Python with one set of templates. Each shared
 * getter first calls move_of to reduce its argument to a Move, so both classes answer alike for
 * the same low bits. What differs is written separately: the stored number, the repr, the piece
 * field and the conversions to CSA, KI2 and Apery forms. Some of those conversions need a board,
 * because the move alone does not say enough.
 */
#include "classes/move.h"

#include "binding/class_def.h"
#include "board/codecs/apery_move.h"
#include "records/formats/csa/csa_move.h"
#include "records/formats/kif/ki2_move.h"
#include "classes/board/board.h"
#include "classes/enums.h"
#include "classes/pieces.h"
#include "types/text_form.h"

#include <optional>
#include <string>

namespace tavlon::py {
namespace {

// The 16-bit move a member of either class reads.
Move move_of(const Move& move) { return move; }
// Drops the part of a Move32 that a Move lacks; the overload pair lets the templates below treat
// both classes the same way.
Move move_of(const Move32& move) { return move.move(); }

// Returns the full number at the width of its class, without going through move_of. Two Move32
// values with the same 16-bit move but different upper bits therefore stay distinct when compared.
template <class M>
auto stored(const M& move) {
  return move.raw();
}

// The getters read the bits unchecked: a malformed value gives squares and types up to 127.
template <class M>
Square to_sq(const M& move) {
  return move_of(move).to();
}
template <class M>
Square from_sq(const M& move) {
  return move_of(move).from();
}

// Both flags set, or neither (every special value), is a normal move type.
template <class M>
MoveType move_type(const M& move) {
  const Move m = move_of(move);
  // Equal flags mean either none or both are set. Past this line exactly one is set, so testing
  // the drop flag is enough to choose between Drop and Promotion.
  if (m.is_drop() == m.is_promotion()) return MoveType::Normal;
  return m.is_drop() ? MoveType::Drop : MoveType::Promotion;
}

template <class M>
std::optional<PieceType> dropped_piece_type(const M& move) {
  // Only the drop flag is consulted, so the piece type is read just when the move claims to be a
  // drop; other moves give None. A value with both flags set still gives a type here, although
  // move_type calls it Normal.
  if (!move_of(move).is_drop()) return std::nullopt;
  return move_of(move).dropped_piece();
}

template <class M>
bool is_drop(const M& move) {
  return move_of(move).is_drop();
}
template <class M>
bool is_promotion(const M& move) {
  return move_of(move).is_promotion();
}
// Asks something other than move_type does: a special value has the move type Normal, yet
// is_normal is false for it.
template <class M>
bool is_normal(const M& move) {
  return move_of(move).is_normal();
}
// Bound both as the to_usi method and as str for the two classes.
template <class M>
std::string to_usi(const M& move) {
  return move_of(move).to_usi();
}

// Text gives a move without a piece: the special words and malformed moves are refused.
Result<Move> parse_usi(std::string_view usi) {
  const std::optional<Move> move = Move::from_usi(usi);
  // The empty case is tested first, so the move is dereferenced only when parsing gave one. Both
  // refusals share one message.
  if (!move || !move->is_normal()) return fail(PyExc_ValueError, "invalid USI move");
  return *move;
}

template <class M>
Result<M> from_usi(std::string_view usi) {
  // Going through the raw number lets one body build either class. A Move32 made this way holds
  // just the 16-bit value, with no piece in its upper bits, because the text does not name the
  // piece that moves.
  return parse_usi(usi).transform([](Move move) { return M(move.raw()); });
}

// Takes any 16-bit number as it is; the getters then read whatever bits it holds.
Move make_move(std::uint16_t value) { return Move(value); }
std::string move_repr(const Move& move) { return format_text("Move({})", move.to_usi()); }
// The converted number is wrapped in AperyMove, so Python receives a distinct class and not a bare
// integer.
AperyMove move_to_apery(const Move& move) { return AperyMove{to_apery(move)}; }

// The move is widened on the board first; a special value or a move that does not fit the
// position is refused.
Result<std::optional<std::string>> move_to_ki2_on(const Move& move, const PyBoard& board) {
  const Move32 widened = board.position.move32_from_move(move);
  // The widened move is tested, not the argument, so this one check covers both kinds of refusal.
  // The writer may still return no text, which reaches Python as None and not as an error.
  if (!widened.move().is_normal()) return fail(PyExc_ValueError, "invalid move value");
  return move_to_ki2(board.position, widened);
}

Move32 make_move32(std::uint32_t value) { return Move32(value); }
// Reads the piece from the Move32 itself and needs no board, so the answer is only as good as the
// stored upper bits.
Piece piece_after_move(const Move32& move) { return move.piece_after_move(); }
Move move32_to_move(const Move32& move) { return move.move(); }
// An empty optional becomes None in Python; this conversion raises no error of its own.
std::optional<std::string> move32_to_csa(const Move32& move) { return to_csa(move); }
// The stored value goes to the KI2 writer as it is: no widening, no check.
std::optional<std::string> move32_to_ki2_on(const Move32& move, const PyBoard& board) {
  return move_to_ki2(board.position, move);
}
// The moved and captured types come from the board's squares, not from the piece field.
AperyMove32 move32_to_apery_on(const Move32& move, const PyBoard& board) {
  // Only the 16-bit part is handed on, so two Move32 values that differ just in their piece field
  // give the same result on the same board.
  return AperyMove32{apery_move32_from_move(board.position, move.move())};
}
// Prints the 16-bit move alone; values that differ only in the piece field look the same.
std::string move32_repr(const Move32& move) { return format_text("Move32({})", move.move().to_usi()); }

}  // namespace

ClassRecord& PyClass<Move>::record() {
  // The templates are instantiated for Move here and for Move32 below, so a change to a shared
  // getter alters both Python classes.
  static ClassRecord record(ClassDef<Move>()
                                .constructor<"Move(value)", &make_move>()
                                .classmethod<"from_usi($cls, usi)", &from_usi<Move>>()
                                .property<"to_sq", &to_sq<Move>>()
                                .property<"from_sq", &from_sq<Move>>()
                                .property<"move_type", &move_type<Move>>()
                                .property<"dropped_piece_type", &dropped_piece_type<Move>>()
                                .method<"is_drop($self)", &is_drop<Move>>()
                                .method<"is_promotion($self)", &is_promotion<Move>>()
                                .method<"is_normal($self)", &is_normal<Move>>()
                                .method<"to_usi($self)", &to_usi<Move>>()
                                .method<"to_apery($self)", &move_to_apery>()
                                .method<"to_ki2($self, board)", &move_to_ki2_on>()
                                .value_members<&stored<Move>, OrderingText::ClassNamed>()
                                .str<&to_usi<Move>>()
                                .repr<&move_repr>()
                                .constant("MOVE_NONE", MOVE_NONE)
                                .constant("MOVE_NULL", MOVE_NULL)
                                .constant("MOVE_RESIGN", MOVE_RESIGN)
                                .constant("MOVE_WIN", MOVE_WIN)
                                .constant("MOVE_END", MOVE_END)
                                .spec());
  return record;
}

ClassRecord& PyClass<Move32>::record() {
  // The special constants are made by widening the raw 16-bit values, so each keeps the number of
  // its Move counterpart. They are Move32 objects, as callers of this class expect.
  static ClassRecord record(ClassDef<Move32>()
                                .constructor<"Move32(value)", &make_move32>()
                                .classmethod<"from_usi($cls, usi)", &from_usi<Move32>>()
                                .property<"to_sq", &to_sq<Move32>>()
                                .property<"from_sq", &from_sq<Move32>>()
                                .property<"move_type", &move_type<Move32>>()
                                .property<"dropped_piece_type", &dropped_piece_type<Move32>>()
                                .property<"piece_after_move", &piece_after_move>()
                                .method<"is_drop($self)", &is_drop<Move32>>()
                                .method<"is_promotion($self)", &is_promotion<Move32>>()
                                .method<"is_normal($self)", &is_normal<Move32>>()
                                .method<"to_usi($self)", &to_usi<Move32>>()
                                .method<"to_move($self)", &move32_to_move>()
                                .method<"to_csa($self)", &move32_to_csa>()
                                .method<"to_ki2($self, board)", &move32_to_ki2_on>()
                                .method<"to_apery($self, board)", &move32_to_apery_on>()
                                .value_members<&stored<Move32>, OrderingText::ClassNamed>()
                                .str<&to_usi<Move32>>()
                                .repr<&move32_repr>()
                                .constant("MOVE_NONE", Move32(MOVE_NONE.raw()))
                                .constant("MOVE_NULL", Move32(MOVE_NULL.raw()))
                                .constant("MOVE_RESIGN", Move32(MOVE_RESIGN.raw()))
                                .constant("MOVE_WIN", Move32(MOVE_WIN.raw()))
                                .constant("MOVE_END", Move32(MOVE_END.raw()))
                                .spec());
  return record;
}

}  // namespace tavlon::py
