/*
 * Exposes Apery's 16-bit and 32-bit move encodings to Python as two value classes. Both are
 * reduced by apery_of() to the same 16-bit form, from which shared templates read squares, drops
 * and promotion. USI text and the tests for normal moves go through a conversion to Move instead,
 * so they follow that type's rules. The 32-bit class also reads two piece types from its upper
 * half, and needs a board to become a Move32.
 */
#include "binding/class_def.h"
#include "board/codecs/apery_move.h"
#include "classes/board/board.h"
#include "classes/enums.h"
#include "classes/move.h"
#include "classes/pieces.h"
#include "types/text_form.h"

#include <optional>
#include <string>

namespace tavlon::py {
namespace {

// The 16-bit Apery form a member of either class reads; bit 15 plays no part in it.
std::uint16_t apery_of(const AperyMove& move) { return move.raw; }
// The narrowing cuts off bits 16 and up, where the 32-bit form keeps its piece types.
std::uint16_t apery_of(const AperyMove32& move) { return static_cast<std::uint16_t>(move.raw); }

// Origins from 81 up mark drops of type origin - 80.
constexpr unsigned DROP_ORIGIN = 81;
// The shift binds tighter than the mask, so this reads bits 7 to 13 and leaves the promotion bit
// out. For 10408, which is 81 * 128 + 40, it gives 81.
unsigned origin_of(std::uint16_t apery) { return apery >> 7 & 0x7F; }
bool apery_is_drop(std::uint16_t apery) { return origin_of(apery) >= DROP_ORIGIN; }
// Looks at bit 14 alone, without asking whether the move is a drop.
bool apery_is_promotion(std::uint16_t apery) { return (apery & 0x4000) != 0; }

// The whole raw value, including bits the readers below skip, so two moves that read alike can
// still have different stored values.
template <class A>
auto stored(const A& move) {
  return move.raw;
}

template <class A>
Square to_sq(const A& move) {
  // The destination is bits 0 to 6, so 10408 gives 40.
  return Square(apery_of(move) & 0x7F);
}
template <class A>
Square from_sq(const A& move) {
  // In a drop the origin field encodes a piece type, so there is no square to return.
  return apery_is_drop(apery_of(move)) ? SQ_NONE : Square(origin_of(apery_of(move)));
}

// A drop stays a drop whatever bit 14 says.
template <class A>
MoveType move_type(const A& move) {
  // Tested before promotion, as both conditions can hold in one value.
  if (apery_is_drop(apery_of(move))) return MoveType::Drop;
  return apery_is_promotion(apery_of(move)) ? MoveType::Promotion : MoveType::Normal;
}

template <class A>
std::optional<PieceType> dropped_piece_type(const A& move) {
  if (!apery_is_drop(apery_of(move))) return std::nullopt;
  // Subtracts 80, so origin 81 gives piece type 1 and origin 87 gives 7.
  return PieceType(origin_of(apery_of(move)) - (DROP_ORIGIN - 1));
}

template <class A>
bool is_drop(const A& move) {
  return apery_is_drop(apery_of(move));
}
// Reports the raw bit, so a drop with bit 14 set answers true here although move_type() calls it a
// drop.
template <class A>
bool is_promotion(const A& move) {
  return apery_is_promotion(apery_of(move));
}
// Decided on the converted move, not on the bits here. It is a separate question from move_type(),
// which returns Normal for whatever is neither a drop nor marked as promoting.
template <class A>
bool is_normal(const A& move) {
  return move_from_apery(apery_of(move)).is_normal();
}
template <class A>
std::string to_usi(const A& move) {
  return move_from_apery(apery_of(move)).to_usi();
}
template <class A>
Move to_move(const A& move) {
  return move_from_apery(apery_of(move));
}

// Unlike Move.from_usi, the special words are read too.
Result<AperyMove> apery_from_usi(std::string_view usi) {
  const std::optional<std::uint16_t> apery = apery_move_from_usi(usi);
  if (!apery) return fail(PyExc_ValueError, "invalid USI move");
  return AperyMove{*apery};
}

// Takes the 16-bit value as it stands, without checking that it describes a possible move, so the
// readers above must cope with malformed ones.
AperyMove make_apery_move(std::uint16_t value) { return AperyMove{value}; }
std::string apery_repr(const AperyMove& move) { return format_text("AperyMove({})", to_usi(move)); }

AperyMove32 make_apery_move32(std::uint32_t value) { return AperyMove32{value}; }
// Bits 16 to 19 hold the moving piece's type before the move. A raw value of 0x00530000 gives 3
// here and 5 for the captured type.
PieceType piece_type_before(const AperyMove32& move) { return PieceType(move.raw >> 16 & 0x0F); }
// Bits 20 to 23, just above the moving piece's type.
PieceType captured_piece_type(const AperyMove32& move) { return PieceType(move.raw >> 20 & 0x0F); }
// Relies on the stored field alone, without a board, so the answer is only as good as the value
// the move was made from.
bool is_capture(const AperyMove32& move) { return captured_piece_type(move) != NO_PIECE_TYPE; }

// A drop gives its dropped type; a promoting move the promoted form of a type that promotes.
PieceType piece_type_after(const AperyMove32& move) {
  // Asked first because a drop names its piece in the origin field; the stored type before the
  // move is then not read.
  if (std::optional<PieceType> dropped = dropped_piece_type(move)) return *dropped;
  const PieceType before = piece_type_before(move);
  return is_promotion(move) ? promote(before) : before;
}

// Keeps the low 16 bits, bit 15 included; the two piece types are lost.
AperyMove to_apery_move(const AperyMove32& move) { return AperyMove{apery_of(move)}; }

// The stored piece types are not used: a well-formed move takes its piece from the board, and
// a special or malformed one is returned with no piece field without consulting the board.
Move32 to_move32_on(const AperyMove32& move, const PyBoard& board) {
  const Move move16 = to_move(move);
  // Only the 16-bit value is passed on, so the upper half stays zero.
  if (!move16.is_normal()) return Move32(move16.raw());
  return board.position.move32_from_move(move16);
}
// Shows the USI text only, so moves that differ just in their stored piece types print alike.
std::string apery32_repr(const AperyMove32& move) { return format_text("AperyMove32({})", to_usi(move)); }

}  // namespace

// The record is built on the first call and the same one is returned afterwards. Signature strings
// are template arguments, parsed at compile time, so a malformed parameter list stops the build.
// Shared readers must be named with their class, as in to_sq<AperyMove>, to pick one
// instantiation.
ClassRecord& PyClass<AperyMove>::record() {
  static ClassRecord record(ClassDef<AperyMove>()
                                .constructor<"AperyMove(value)", &make_apery_move>()
                                .classmethod<"from_usi($cls, usi)", &apery_from_usi>()
                                .property<"to_sq", &to_sq<AperyMove>>()
                                .property<"from_sq", &from_sq<AperyMove>>()
                                .property<"move_type", &move_type<AperyMove>>()
                                .property<"dropped_piece_type", &dropped_piece_type<AperyMove>>()
                                .method<"is_drop($self)", &is_drop<AperyMove>>()
                                .method<"is_promotion($self)", &is_promotion<AperyMove>>()
                                .method<"is_normal($self)", &is_normal<AperyMove>>()
                                .method<"to_usi($self)", &to_usi<AperyMove>>()
                                .method<"to_move($self)", &to_move<AperyMove>>()
                                .value_members<&stored<AperyMove>, OrderingText::ClassNamed>()
                                .str<&to_usi<AperyMove>>()
                                .repr<&apery_repr>()
                                .spec());
  return record;
}

// Follows the AperyMove record, adding the members that read the upper half and the board
// conversion. It offers no from_usi.
ClassRecord& PyClass<AperyMove32>::record() {
  static ClassRecord record(ClassDef<AperyMove32>()
                                .constructor<"AperyMove32(value)", &make_apery_move32>()
                                .property<"to_sq", &to_sq<AperyMove32>>()
                                .property<"from_sq", &from_sq<AperyMove32>>()
                                .property<"move_type", &move_type<AperyMove32>>()
                                .property<"dropped_piece_type", &dropped_piece_type<AperyMove32>>()
                                .property<"piece_type_before", &piece_type_before>()
                                .property<"piece_type_after", &piece_type_after>()
                                .property<"captured_piece_type", &captured_piece_type>()
                                .method<"is_drop($self)", &is_drop<AperyMove32>>()
                                .method<"is_promotion($self)", &is_promotion<AperyMove32>>()
                                .method<"is_normal($self)", &is_normal<AperyMove32>>()
                                .method<"is_capture($self)", &is_capture>()
                                .method<"to_usi($self)", &to_usi<AperyMove32>>()
                                .method<"to_apery_move($self)", &to_apery_move>()
                                .method<"to_move($self)", &to_move<AperyMove32>>()
                                .method<"to_move32($self, board)", &to_move32_on>()
                                .value_members<&stored<AperyMove32>, OrderingText::ClassNamed>()
                                .str<&to_usi<AperyMove32>>()
                                .repr<&apery32_repr>()
                                .spec());
  return record;
}

}  // namespace tavlon::py
