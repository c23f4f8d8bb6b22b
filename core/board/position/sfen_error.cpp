#include "board/position/sfen_error.h"

#include <utility>

#include "text/debug_text.h"
#include "text/unicode.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

std::string_view field_name(SfenField field) {
  switch (field) {
    case SfenField::Placement: return "Placement";
    case SfenField::Turn: return "Turn";
    case SfenField::Hand: return "Hand";
    case SfenField::Ply: return "Ply";
  }
  return "Placement";
}

std::string_view int_error_text(IntErrorKind kind) {
  switch (kind) {
    case IntErrorKind::Empty: return "cannot parse integer from empty string";
    case IntErrorKind::InvalidDigit: return "invalid digit found in string";
    case IntErrorKind::PosOverflow: return "number too large to fit in target type";
  }
  return "invalid digit found in string";
}

std::string_view int_error_name(IntErrorKind kind) {
  switch (kind) {
    case IntErrorKind::Empty: return "Empty";
    case IntErrorKind::InvalidDigit: return "InvalidDigit";
    case IntErrorKind::PosOverflow: return "PosOverflow";
  }
  return "InvalidDigit";
}

std::string utf8(char32_t character) {
  std::string text;
  append_utf8(text, character);
  return text;
}

}  // namespace

SfenError SfenError::missing_field(SfenField field) {
  SfenError error(Kind::MissingField);
  error.field_ = field;
  return error;
}

SfenError SfenError::invalid_piece(char32_t character) {
  SfenError error(Kind::InvalidPiece);
  error.character_ = character;
  return error;
}

SfenError SfenError::invalid_square() { return SfenError(Kind::InvalidSquare); }

SfenError SfenError::invalid_hand_count(PieceType piece, uint32_t count) {
  SfenError error(Kind::InvalidHandCount);
  error.piece_ = piece;
  error.count_ = count;
  return error;
}

SfenError SfenError::invalid_turn(char32_t character) {
  SfenError error(Kind::InvalidTurn);
  error.character_ = character;
  return error;
}

SfenError SfenError::invalid_ply(IntErrorKind kind) {
  SfenError error(Kind::InvalidPly);
  error.ply_error_ = kind;
  return error;
}

SfenError SfenError::trailing_token(std::string token) {
  SfenError error(Kind::TrailingToken);
  error.text_ = std::move(token);
  return error;
}

SfenError SfenError::invalid_move(std::string move) {
  SfenError error(Kind::InvalidMove);
  error.text_ = std::move(move);
  return error;
}

std::string to_string(const SfenError& error) {
  switch (error.kind()) {
    case SfenError::Kind::MissingField: return format_text("missing field: {}", field_name(error.field()));
    case SfenError::Kind::InvalidPiece: return format_text("invalid piece: '{}'", utf8(error.character()));
    case SfenError::Kind::InvalidSquare: return "invalid square";
    case SfenError::Kind::InvalidHandCount:
      return format_text("invalid hand count for {:?}: {}", error.piece(), error.count());
    case SfenError::Kind::InvalidTurn: return format_text("invalid turn: '{}'", utf8(error.character()));
    case SfenError::Kind::InvalidPly: return format_text("invalid ply: {}", int_error_text(error.ply_error()));
    case SfenError::Kind::TrailingToken: return format_text("trailing token: '{}'", error.text());
    case SfenError::Kind::InvalidMove: return format_text("invalid move in sequence: '{}'", error.text());
  }
  return "invalid square";
}

std::string debug_string(const SfenError& error) {
  switch (error.kind()) {
    case SfenError::Kind::MissingField: return format_text("MissingField({})", field_name(error.field()));
    case SfenError::Kind::InvalidPiece: return format_text("InvalidPiece({})", debug_quoted_char(error.character()));
    case SfenError::Kind::InvalidSquare: return "InvalidSquare";
    case SfenError::Kind::InvalidHandCount:
      return format_text("InvalidHandCount {{ piece: {:?}, count: {} }}", error.piece(), error.count());
    case SfenError::Kind::InvalidTurn: return format_text("InvalidTurn({})", debug_quoted_char(error.character()));
    case SfenError::Kind::InvalidPly:
      return format_text("InvalidPly(ParseIntError {{ kind: {} }})", int_error_name(error.ply_error()));
    case SfenError::Kind::TrailingToken: return format_text("TrailingToken({})", debug_quoted(error.text()));
    case SfenError::Kind::InvalidMove: return format_text("InvalidMove({})", debug_quoted(error.text()));
  }
  return "InvalidSquare";
}

}  // namespace tavlon
