/*
 * Binds the Hand type, a set of piece counts packed into one 32-bit number, to Python. Counting
 * and changing first turn the piece type into a hand piece, and a change also checks its amount.
 * The raw number supplies the value property, int conversion and the hexadecimal texts.
 */
#include "binding/class_def.h"
#include "classes/hand_bitboard.h"
#include "classes/pieces.h"
#include "types/text_form.h"

#include <optional>
#include <utility>

namespace tavlon::py {
namespace {

Hand make_hand() { return Hand(); }

Result<HandPiece> hand_piece_of(PieceType piece_type) {
  // The test relies on PAWN to GOLD being a contiguous run of piece types; anything outside it is
  // refused before to_hand_piece sees it.
  if (piece_type < PAWN || piece_type > GOLD) {
    return fail(PyExc_ValueError, format_text("piece type {} cannot be converted to a hand piece", piece_type));
  }
  return to_hand_piece(piece_type);
}

// None counts one; the range is tested before the piece type.
Result<std::uint32_t> amount_of(std::optional<std::int64_t> amount) {
  if (!amount) return 1;
  // Rejects amounts that the cast below would wrap: -1 and 4294967296 fail, while 0 and 4294967295
  // pass.
  if (!std::in_range<std::uint32_t>(*amount)) return std::unexpected(out_of_range_integer());
  return static_cast<std::uint32_t>(*amount);
}

std::uint32_t hand_value(const Hand& hand) { return hand.raw(); }

// A refused piece type skips the lambda and returns its error in place of a count.
Result<std::uint32_t> hand_count(const Hand& hand, const PieceType& piece_type) {
  return hand_piece_of(piece_type).transform([&](HandPiece piece) { return hand.count(piece); });
}

// Counts are not held to their fields: an overflow runs into the next field and a subtraction
// below zero borrows from the fields above, modulo 2^32.
template <bool adding>
Result<void> change(Hand& hand, const PieceType& piece_type, std::optional<std::int64_t> amount) {
  return amount_of(amount).and_then([&](std::uint32_t count) {
    // The hand is touched only in this innermost step, so a bad amount or piece type leaves it
    // unchanged.
    return hand_piece_of(piece_type).transform([&](HandPiece piece) {
      if constexpr (adding) {
        hand.add(piece, count);
      } else {
        hand.sub(piece, count);
      }
    });
  });
}

bool hand_is_empty(const Hand& hand) { return hand.empty(); }
// A raw value of 18 prints as 0x12 here and as Hand(0x12) in the repr.
std::string hand_str(const Hand& hand) { return format_text("0x{:x}", hand.raw()); }
std::string hand_repr(const Hand& hand) { return format_text("Hand(0x{:x})", hand.raw()); }

}  // namespace

ClassRecord& PyClass<Hand>::record() {
  static ClassRecord record(ClassDef<Hand>()
                                .constructor<"Hand()", &make_hand>()
                                .property<"value", &hand_value>()
                                .method<"count($self, piece_type)", &hand_count>()
                                .method<"add($self, piece_type, amount)", &change<true>>()
                                .method<"sub($self, piece_type, amount)", &change<false>>()
                                .method<"is_empty($self)", &hand_is_empty>()
                                .int_conversion<&hand_value>()
                                .str<&hand_str>()
                                .repr<&hand_repr>()
                                .constant("ZERO", Hand())
                                .spec());
  return record;
}

}  // namespace tavlon::py
