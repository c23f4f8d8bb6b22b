#pragma once

#include <cstdint>
#include <string>

#include "types/piece.h"
#include "types/text_form.h"

namespace tavlon {

// The SFEN field a missing-field error names.
enum class SfenField : uint8_t { Placement, Turn, Hand, Ply };

// Why an unsigned ply number did not parse.
enum class IntErrorKind : uint8_t { Empty, InvalidDigit, PosOverflow };

// An SFEN parse failure. Readers of every text format embed it and print its Display text;
// the training-data messages print its Debug form.
class SfenError {
 public:
  enum class Kind : uint8_t {
    MissingField, InvalidPiece, InvalidSquare, InvalidHandCount, InvalidTurn, InvalidPly,
    TrailingToken, InvalidMove,
  };

  static SfenError missing_field(SfenField field);
  static SfenError invalid_piece(char32_t character);
  static SfenError invalid_square();
  static SfenError invalid_hand_count(PieceType piece, uint32_t count);
  static SfenError invalid_turn(char32_t character);
  static SfenError invalid_ply(IntErrorKind kind);
  static SfenError trailing_token(std::string token);
  static SfenError invalid_move(std::string move);

  Kind kind() const { return kind_; }
  SfenField field() const { return field_; }
  char32_t character() const { return character_; }
  PieceType piece() const { return piece_; }
  uint32_t count() const { return count_; }
  IntErrorKind ply_error() const { return ply_error_; }
  const std::string& text() const { return text_; }

  friend bool operator==(const SfenError&, const SfenError&) = default;

 private:
  explicit SfenError(Kind kind) : kind_(kind) {}

  Kind kind_;
  SfenField field_ = SfenField::Placement;
  char32_t character_ = 0;
  PieceType piece_ = NO_PIECE_TYPE;
  uint32_t count_ = 0;
  IntErrorKind ply_error_ = IntErrorKind::Empty;
  std::string text_;
};

// Display text, such as "invalid piece: 'x'".
std::string to_string(const SfenError& error);
// Debug form, such as InvalidHandCount { piece: PieceType(1), count: 19 }.
std::string debug_string(const SfenError& error);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::SfenError> : tavlon::ValueFormatter<tavlon::SfenError> {};
