/*
 * Exposes the two-word Bitboard to Python as a mutable set of squares. Methods that take a square
 * pass it through bit_square() first, so a bad value becomes a ValueError before a board is
 * touched. The integer form joins both words into one number, and packed_halves() is its single
 * source for the property, for int() and for the repr. Square.NONE can be stored as an extra bit,
 * which the mapping methods and from_parts() leave out.
 */
#include "binding/class_def.h"
#include "classes/hand_bitboard.h"
#include "classes/pieces.h"
#include "types/text_form.h"

#include <array>

namespace tavlon::py {
namespace {

Bitboard make_bitboard() { return Bitboard(); }

// Bits outside the board are dropped.
Bitboard from_parts(std::uint64_t low, std::uint64_t high) {
  return Bitboard(low & Bitboard::FIRST_MASK, high & Bitboard::SECOND_MASK);
}

// NONE (81) has a bit of its own just past the board; a stored byte above it has none, and is
// refused rather than used as a shift.
Result<Square> bit_square(Square square) {
  // Equality is let through on purpose: 81 passes, 82 is refused.
  if (square > SQ_NONE) return fail(PyExc_ValueError, "invalid square value");
  return square;
}

Result<Bitboard> from_square(const Square& square) {
  // transform runs only for an accepted square; otherwise the error is passed on as it is.
  return bit_square(square).transform([](Square bit) { return square_bb(bit); });
}

// The packed integer first | second << 63 as two 64-bit halves, low half first.
std::array<std::uint64_t, 2> packed_halves(const Bitboard& bitboard) {
  // The first word fills bits 0 to 62, so bit 0 of the second lands on bit 63 and its other bits
  // move down by one into the high half. With an empty first word and a second of 3, the halves
  // are 1 << 63 and 1, which together make 3 << 63.
  return {bitboard.first() | bitboard.second() << 63, bitboard.second() >> 1};
}

Result<Ref> packed(const Bitboard& bitboard) {
  const std::array<std::uint64_t, 2> halves = packed_halves(bitboard);
  std::array<unsigned char, 16> bytes{};
  // Shifting fixes the order as lowest byte first whatever the host's own order, matching the
  // little-endian flag below. Byte 9, for example, is bits 8 to 15 of the high half.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(halves[i / 8] >> (i % 8 * 8));
  return checked(PyLong_FromUnsignedNativeBytes(bytes.data(), bytes.size(),
                                                Py_ASNATIVEBYTES_LITTLE_ENDIAN | Py_ASNATIVEBYTES_UNSIGNED_BUFFER));
}

// The words are given unmasked, so a bit set for NONE shows here although from_parts() would drop
// it.
std::tuple<std::uint64_t, std::uint64_t> parts(const Bitboard& bitboard) {
  return {bitboard.first(), bitboard.second()};
}

Result<void> set(Bitboard& bitboard, const Square& square) {
  // The board is changed in place, and stays as it was when the square is refused.
  return bit_square(square).transform([&](Square bit) { bitboard.set(bit); });
}

Result<void> clear(Bitboard& bitboard, const Square& square) {
  return bit_square(square).transform([&](Square bit) { bitboard.clear(bit); });
}

Result<bool> test(const Bitboard& bitboard, const Square& square) {
  return bit_square(square).transform([&](Square bit) { return bitboard.test(bit); });
}

int count(const Bitboard& bitboard) { return bitboard.popcount(); }
bool is_empty(const Bitboard& bitboard) { return bitboard.empty(); }

// The lowest bit of the first word, else of the second; NONE's bit comes back as Square.NONE.
std::optional<Square> pop_lsb(Bitboard& bitboard) {
  // An empty board has no lowest bit, so Python gets None, which can end a popping loop.
  if (bitboard.empty()) return std::nullopt;
  return bitboard.pop_lsb();
}

// Only the board squares are carried over.
template <Square (*map)(Square)>
Bitboard mapped(const Bitboard& bitboard) {
  Bitboard result;
  // The mask keeps NONE's bit away from `map`, which is thus called with board squares only. The
  // source board is not changed.
  for (Square square : bitboard & BB_ALL) result.set(map(square));
  return result;
}

std::string bitboard_str(const Bitboard& bitboard) { return debug_string(bitboard); }

std::string bitboard_repr(const Bitboard& bitboard) {
  const std::array<std::uint64_t, 2> halves = packed_halves(bitboard);
  // The high half is left out when zero, to avoid a leading 0. Otherwise the low half is padded to
  // 16 digits to keep its place value: halves of 1 and 5 print as 0x10000000000000005.
  if (halves[1] == 0) return format_text("Bitboard(0x{:x})", halves[0]);
  return format_text("Bitboard(0x{:x}{:016x})", halves[1], halves[0]);
}

}  // namespace

// Built once, on the first call. `packed` serves both the property and the integer conversion, so
// the two agree, and the two mapping methods are instantiations of one template.
ClassRecord& PyClass<Bitboard>::record() {
  static ClassRecord record(ClassDef<Bitboard>()
                                .constructor<"Bitboard()", &make_bitboard>()
                                .classmethod<"from_parts($cls, low, high)", &from_parts>()
                                .classmethod<"from_square($cls, square)", &from_square>()
                                .property<"parts", &parts>()
                                .property<"packed", &packed>()
                                .method<"set($self, square)", &set>()
                                .method<"clear($self, square)", &clear>()
                                .method<"test($self, square)", &test>()
                                .method<"count($self)", &count>()
                                .method<"is_empty($self)", &is_empty>()
                                .method<"pop_lsb($self)", &pop_lsb>()
                                .method<"mirror_file($self)", &mapped<&mirror_file>>()
                                .method<"flip_side($self)", &mapped<&flip_side>>()
                                .int_conversion<&packed>()
                                .str<&bitboard_str>()
                                .repr<&bitboard_repr>()
                                .constant("EMPTY", BB_EMPTY)
                                .constant("ALL", BB_ALL)
                                .spec());
  return record;
}

}  // namespace tavlon::py
