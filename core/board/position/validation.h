#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "types/color.h"
#include "types/file.h"
#include "types/piece.h"
#include "types/square.h"
#include "types/text_form.h"

namespace tavlon {

class Position;

// One problem of a position in the sense of the game's rules. The record is a kind, two detail
// bytes and a count; the fields a kind does not use stay 0, so plain equality compares only the
// fields that matter.
class ValidationIssue {
 public:
  enum class Kind : uint8_t { NoKing, TwoKings, DoublePawn, InvalidHandCount, InvalidPlacement };

  static constexpr ValidationIssue no_king(Color c) { return {Kind::NoKing, c, 0, 0}; }
  static constexpr ValidationIssue two_kings(Color c) { return {Kind::TwoKings, c, 0, 0}; }
  static constexpr ValidationIssue double_pawn(File f, Color c) { return {Kind::DoublePawn, f, c, 0}; }
  static constexpr ValidationIssue invalid_hand_count(HandPiece hp, uint32_t count) {
    return {Kind::InvalidHandCount, hp, 0, count};
  }
  static constexpr ValidationIssue invalid_placement(Square sq, PieceType pt) {
    return {Kind::InvalidPlacement, sq, pt, 0};
  }

  constexpr Kind kind() const { return kind_; }
  // The first detail: the colour (NoKing, TwoKings), the file (DoublePawn), the hand piece
  // (InvalidHandCount) or the square (InvalidPlacement).
  constexpr uint8_t first_detail() const { return first_; }
  // The second detail: the colour (DoublePawn), the piece type (InvalidPlacement), else 0.
  constexpr uint8_t second_detail() const { return second_; }
  // The count found in the hand (InvalidHandCount), else 0.
  constexpr uint32_t count() const { return count_; }

  constexpr Color color() const { return Color(kind_ == Kind::DoublePawn ? second_ : first_); }
  constexpr File file() const { return File(first_); }
  constexpr HandPiece hand_piece() const { return HandPiece(first_); }
  constexpr Square square() const { return Square(first_); }
  constexpr PieceType piece_type() const { return PieceType(second_); }

  friend constexpr bool operator==(const ValidationIssue&, const ValidationIssue&) = default;

 private:
  constexpr ValidationIssue(Kind kind, uint8_t first, uint8_t second, uint32_t count)
      : kind_(kind), first_(first), second_(second), count_(count) {}

  Kind kind_;
  uint8_t first_;
  uint8_t second_;
  uint32_t count_;
};

// "NO_KING", "TWO_KINGS", "DOUBLE_PAWN", "INVALID_HAND_COUNT", "INVALID_PLACEMENT".
std::string_view kind_name(ValidationIssue::Kind kind);

// The issue's message, such as "Black has double pawn on file File(4)".
std::string to_string(const ValidationIssue& issue);

// Every issue, in the fixed check order: kings, double pawns file by file, hands, placement.
std::vector<ValidationIssue> validate_all(const Position& position);

// The first issue in the same order, except that a missing king is not an issue here.
std::optional<ValidationIssue> validate(const Position& position);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::ValidationIssue> : tavlon::ValueFormatter<tavlon::ValidationIssue> {};
