/*
 * Builds the Python classes for colours, piece types and pieces, each of them a one-byte value.
 * The free functions hold the behaviour, and the three record() functions at the end tie them to
 * Python names. Numbers enter through byte_from_argument with a check per class, and text enters
 * through the from_usi readers, which turn a failed reading into a ValueError. Functions that
 * change a value return a new one and leave their argument alone.
 */
#include "classes/pieces.h"

#include "binding/class_def.h"
#include "classes/byte_value.h"
#include "types/text_form.h"

#include <string>

namespace tavlon::py {
namespace {

// The str type's own case mapping: a subclass of str that redefines lower() or upper() does not
// change what a text means.
Result<Ref> call_str_method(PyObject* text, const char* method) {
  // The method is fetched from the str type itself, so it comes back unbound and takes the text as
  // its only argument below.
  Result<Ref> mapping = checked(PyObject_GetAttrString(reinterpret_cast<PyObject*>(&PyUnicode_Type), method));
  if (!mapping) return mapping;
  return checked(PyObject_CallOneArg(mapping->get(), text));
}

// The byte is unsigned, so the upper bound alone is enough.
bool is_color_byte(std::uint8_t byte) { return byte <= WHITE; }

// Strings of one character are compared as they stand, in either case; other lengths are
// lower-cased first, so "Black" and "BLACK" both give BLACK. An empty string takes the second
// path, matches nothing and ends in the ValueError.
Result<Color> color_from_usi(StrArgument usi) {
  if (PyUnicode_GetLength(usi.object) == 1) {
    if (usi.text == "b" || usi.text == "B") return BLACK;
    if (usi.text == "w" || usi.text == "W") return WHITE;
  } else {
    Result<Ref> lower = call_str_method(usi.object, "lower");
    if (!lower) return std::unexpected(std::move(lower.error()));
    // The result is a view that owns no text, so the lower-cased object has to stay alive in its
    // own variable until both comparisons are done.
    Result<std::string_view> folded = read_str(lower->get());
    if (!folded) return std::unexpected(std::move(folded.error()));
    if (*folded == "black") return BLACK;
    if (*folded == "white") return WHITE;
  }
  // The message quotes the caller's text, not the lower-cased form.
  return fail(PyExc_ValueError, format_text("invalid color string: {}", usi.text));
}

bool is_black(const Color& color) { return color == BLACK; }
// Defined as the opposite of is_black, so exactly one of the two holds for each value.
bool is_white(const Color& color) { return color != BLACK; }
// Toggles the lowest bit, so applying it twice gives the first colour back. Python sees it under
// two names, flip and opponent.
Color flip(const Color& color) { return Color(color ^ 1); }
std::string color_str(const Color& color) { return to_string(color); }
std::string color_repr(const Color& color) { return format_text("Color({})", to_string(color)); }

bool is_piece_type_byte(std::uint8_t byte) { return byte < PIECE_TYPE_NB; }

// Hands the text on unchanged, without the case folding that piece_from_text does, and raises the
// parser's own message as a ValueError.
Result<PieceType> piece_type_from_text(std::string_view usi) {
  auto piece_type = piece_type_from_usi(usi);
  if (!piece_type) return fail(PyExc_ValueError, std::move(piece_type.error()));
  return *piece_type;
}

// Serves both to_usi() and str(), which therefore agree.
std::string piece_type_usi(const PieceType& piece_type) { return to_string(piece_type); }
std::string piece_type_repr(const PieceType& piece_type) { return format_text("PieceType({})", to_string(piece_type)); }
bool piece_type_is_promotable(const PieceType& piece_type) { return is_promotable(piece_type); }
// Read as a signed number: bytes from 128 up are negative, so not promoted.
bool piece_type_is_promoted(const PieceType& piece_type) { return signed_byte(piece_type) >= PRO_PAWN; }
PieceType piece_type_promote(const PieceType& piece_type) { return promote(piece_type); }
PieceType piece_type_demote(const PieceType& piece_type) { return demote(piece_type); }

// The empty piece, or a non-zero type with a colour bit and nothing above (15 and 31 included).
bool is_piece_byte(std::uint8_t byte) { return byte == NO_PIECE || ((byte & 0x0F) != 0 && byte < PIECE_NB); }

Piece piece_from_color_type(const Color& color, const PieceType& piece_type) {
  // The colour goes into bit 4 and the type into the low four bits: a king (8) with colour bit 1
  // gives 16 | 8 = 24.
  return Piece(static_cast<std::uint8_t>(color << 4 | piece_type));
}

// The colour comes from the case of the first letter after a "+"; the letters are then read
// upper-cased, with the interpreter's Unicode case rules.
Result<Piece> piece_from_text(StrArgument usi) {
  // A single space stands for the empty piece and has to be caught first, because the code below
  // treats its input as a letter with a colour.
  if (usi.text == " ") return NO_PIECE;
  const bool promoted = usi.text.starts_with('+');
  // The cut is made on the Python string, so it counts characters and not bytes. An end index past
  // the string's length is clamped, which makes PY_SSIZE_T_MAX mean "up to the end".
  Result<Ref> rest = checked(PyUnicode_Substring(usi.object, promoted ? 1 : 0, PY_SSIZE_T_MAX));
  if (!rest) return std::unexpected(std::move(rest.error()));
  // The length test comes first because a text of "" or "+" leaves no character to read. A first
  // character without case is not lower case and so counts as black.
  const bool white = PyUnicode_GetLength(rest->get()) > 0 && Py_UNICODE_ISLOWER(PyUnicode_ReadChar(rest->get(), 0));
  Result<Ref> upper = call_str_method(rest->get(), "upper");
  if (!upper) return std::unexpected(std::move(upper.error()));
  Result<std::string_view> letters = read_str(upper->get());
  if (!letters) return std::unexpected(std::move(letters.error()));
  // The "+" goes back in front of the upper-cased letters, as the type parser expects it there.
  // For "+p" the rest is "p", which is lower case and so white; the parser sees "+P", and the
  // result is the white piece of that type.
  auto piece_type = piece_type_from_usi(std::string(promoted ? "+" : "") + std::string(*letters));
  if (!piece_type) return fail(PyExc_ValueError, std::move(piece_type.error()));
  return make_piece(white ? WHITE : BLACK, *piece_type);
}

Color piece_color(const Piece& piece) { return color_of(piece); }
PieceType piece_piece_type(const Piece& piece) { return type_of(piece); }
bool piece_is_promoted(const Piece& piece) { return is_promoted(type_of(piece)); }
Piece piece_promote(const Piece& piece) { return promote(piece); }
// Clearing bit 3 unpromotes, and also turns a king (type 8) into the empty type.
Piece piece_unpromoted(const Piece& piece) { return Piece(piece & 0xF7); }
// Keeps the low three bits, dropping the colour (bit 4) and the promotion (bit 3) together: 31
// gives 7, and a king's 8 gives 0.
PieceType piece_base_type(const Piece& piece) { return PieceType(piece & 0x07); }
std::string piece_str(const Piece& piece) { return to_string(piece); }
std::string piece_repr(const Piece& piece) { return format_text("Piece({})", to_string(piece)); }

}  // namespace

// The record is a local static: it is built on the first call, and later calls return the same
// object. The other two record() functions work alike.
ClassRecord& PyClass<Color>::record() {
  static ClassRecord record(
      ClassDef<Color>()
          .constructor<"Color(value)", &byte_from_argument<Color, BLACK, &is_color_byte, "invalid color value">>()
          .classmethod<"from_usi($cls, usi)", &color_from_usi>()
          .method<"is_black($self)", &is_black>()
          .method<"is_white($self)", &is_white>()
          .method<"flip($self)", &flip>()
          .method<"opponent($self)", &flip>()
          .value_members<&signed_byte<Color>, OrderingText::Shared>()
          .str<&color_str>()
          .repr<&color_repr>()
          .constant("BLACK", BLACK)
          .constant("WHITE", WHITE)
          .spec());
  return record;
}

// The constants are attached to the class itself, so Python reads them as PieceType.PAWN and so
// on.
ClassRecord& PyClass<PieceType>::record() {
  static ClassRecord record(
      ClassDef<PieceType>()
          .constructor<"PieceType(value)",
                       &byte_from_argument<PieceType, NO_PIECE_TYPE, &is_piece_type_byte, "invalid piece type value">>()
          .classmethod<"from_usi($cls, usi)", &piece_type_from_text>()
          .method<"to_usi($self)", &piece_type_usi>()
          .method<"is_promotable($self)", &piece_type_is_promotable>()
          .method<"is_promoted($self)", &piece_type_is_promoted>()
          .method<"promote($self)", &piece_type_promote>()
          .method<"demote($self)", &piece_type_demote>()
          .value_members<&signed_byte<PieceType>, OrderingText::Shared>()
          .str<&piece_type_usi>()
          .repr<&piece_type_repr>()
          .constant("NO_PIECE_TYPE", NO_PIECE_TYPE)
          .constant("PAWN", PAWN)
          .constant("LANCE", LANCE)
          .constant("KNIGHT", KNIGHT)
          .constant("SILVER", SILVER)
          .constant("BISHOP", BISHOP)
          .constant("ROOK", ROOK)
          .constant("GOLD", GOLD)
          .constant("KING", KING)
          .constant("PRO_PAWN", PRO_PAWN)
          .constant("PRO_LANCE", PRO_LANCE)
          .constant("PRO_KNIGHT", PRO_KNIGHT)
          .constant("PRO_SILVER", PRO_SILVER)
          .constant("HORSE", HORSE)
          .constant("DRAGON", DRAGON)
          .constant("GOLD_LIKE", GOLD_LIKE)
          .spec());
  return record;
}

// Pieces have no named constants here; Python makes them from a byte, from a colour and a type, or
// from text.
ClassRecord& PyClass<Piece>::record() {
  static ClassRecord record(
      ClassDef<Piece>()
          .constructor<"Piece(value)", &byte_from_argument<Piece, NO_PIECE, &is_piece_byte, "invalid piece value">>()
          .classmethod<"from_color_type($cls, color, piece_type)", &piece_from_color_type>()
          .classmethod<"from_usi($cls, usi)", &piece_from_text>()
          .property<"color", &piece_color>()
          .property<"piece_type", &piece_piece_type>()
          .method<"is_promoted($self)", &piece_is_promoted>()
          .method<"promote($self)", &piece_promote>()
          .method<"unpromoted_piece($self)", &piece_unpromoted>()
          .method<"base_piece_type($self)", &piece_base_type>()
          .value_members<&signed_byte<Piece>, OrderingText::Shared>()
          .str<&piece_str>()
          .repr<&piece_repr>()
          .spec());
  return record;
}

}  // namespace tavlon::py
