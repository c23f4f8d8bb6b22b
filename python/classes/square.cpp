/*
 * Binds Square to Python as a one-byte value and defines two board reflections that other C++ code
 * can call and the class exposes as methods. The factories check their arguments and turn bad ones
 * into ValueError. The reflections check nothing, so the methods that read a square must cope with
 * bytes that are not on the board.
 */
#include "binding/class_def.h"
#include "classes/byte_value.h"
#include "classes/pieces.h"
#include "types/text_form.h"

#include <string>

namespace tavlon::py {

// Takes s as 9 * q + r and returns 9 * (8 - q) + r, so the quotient is reflected and the remainder
// kept. For example 10 (q 1, r 1) becomes 72 - 10 + 2 = 64 (q 7, r 1).
Square mirror_file(Square square) {
  const int s = signed_byte(square);
  return Square(static_cast<std::uint8_t>(72 - s + 2 * (s % 9)));
}

// Reverses the numbering: 0 becomes 80 and 40 stays. An input of 81 gives -1, which the cast
// stores as 255.
Square flip_side(Square square) { return Square(static_cast<std::uint8_t>(80 - signed_byte(square))); }

namespace {

bool is_square_byte(std::uint8_t byte) { return byte <= SQ_NONE; }

Result<Square> square_from_index(std::uint64_t index) {
  // Compared at 64 bits before it becomes a square, so a large index such as 256 cannot wrap round
  // to a small one.
  if (index >= SQ_NB) return fail(PyExc_ValueError, "square index out of range");
  return Square(index);
}

Result<Square> square_from_file_rank(std::int8_t file, std::int8_t rank) {
  // The cast turns a negative number into a large one, -1 into 255, so one comparison per
  // coordinate rejects both ends.
  if (static_cast<std::uint8_t>(file) >= FILE_NB || static_cast<std::uint8_t>(rank) >= RANK_NB) {
    return fail(PyExc_ValueError, "file and rank must be in 0..8");
  }
  return make_square(File(file), Rank(rank));
}

Result<Square> square_from_text(std::string_view usi) {
  auto square = square_from_usi(usi);
  if (!square) return fail(PyExc_ValueError, std::move(square.error()));
  return *square;
}

// NONE has no file or rank, and neither has any byte above it (which only other members make):
// all of them answer -1 rather than reading past the board.
int square_file(const Square& square) { return is_on_board(square) ? file_of(square) : -1; }
int square_rank(const Square& square) { return is_on_board(square) ? rank_of(square) : -1; }

std::string square_usi(const Square& square) { return to_string(square); }
std::string square_repr(const Square& square) { return format_text("Square({})", to_string(square)); }
bool square_is_none(const Square& square) { return square == SQ_NONE; }
// NONE counts as valid here; only bytes above it do not.
bool square_is_valid(const Square& square) { return square <= SQ_NONE; }
Square square_mirror_file(const Square& square) { return mirror_file(square); }
Square square_flip_side(const Square& square) { return flip_side(square); }

}  // namespace

ClassRecord& PyClass<Square>::record() {
  static ClassRecord record(
      ClassDef<Square>()
          .constructor<"Square(value)", &byte_from_argument<Square, SQ_NONE, &is_square_byte, "invalid square value">>()
          .classmethod<"from_index($cls, idx)", &square_from_index>()
          .classmethod<"from_file_rank($cls, file, rank)", &square_from_file_rank>()
          .classmethod<"from_usi($cls, usi)", &square_from_text>()
          .property<"file", &square_file>()
          .property<"rank", &square_rank>()
          .method<"to_usi($self)", &square_usi>()
          .method<"is_none($self)", &square_is_none>()
          .method<"is_valid($self)", &square_is_valid>()
          .method<"mirror_file($self)", &square_mirror_file>()
          .method<"flip_side($self)", &square_flip_side>()
          .value_members<&signed_byte<Square>, OrderingText::Shared>()
          .str<&square_usi>()
          .repr<&square_repr>()
          .constant("NONE", SQ_NONE)
          .spec());
  return record;
}

}  // namespace tavlon::py
