/*
 * Checks a Position against the game's rules and puts the problems into words. for_each_issue
 * walks kings, pawns, hands and squares and passes each problem to a callback, whose answer
 * decides whether the walk goes on. validate_all gathers them with a callback that always
 * continues, while validate stops at the first. kind_name and to_string then turn an issue into
 * text.
 */
#include "board/position/validation.h"

#include <array>

#include "board/attack_tables.h"
#include "board/position/position.h"
#include "types/promotion.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

// Hand limits in the check order; bishops and rooks are refused at 3, the most their 2-bit
// fields can hold, the others above the number a game has.
struct HandLimit {
  HandPiece piece;
  // Inclusive: 18 pawns in a hand pass and 19 are reported.
  uint32_t largest_valid;
};
constexpr std::array<HandLimit, HAND_PIECE_NB> HAND_LIMITS{{
    {HAND_PAWN, 18}, {HAND_LANCE, 4}, {HAND_KNIGHT, 4}, {HAND_SILVER, 4},
    {HAND_GOLD, 4}, {HAND_BISHOP, 2}, {HAND_ROOK, 2},
}};

// Reports each issue to `sink` in the check order until the sink returns false. Both public
// operations walk this one order, so they cannot disagree on it.
template <class Sink>
void for_each_issue(const Position& position, bool report_missing_kings, Sink&& sink) {
  for (const Color c : {BLACK, WHITE}) {
    const int kings = position.pieces(c, KING).popcount();
    // The sink runs only when the count test holds, and only a false answer from it ends the walk.
    if (kings >= 2 && !sink(ValidationIssue::two_kings(c))) return;
    if (kings == 0 && report_missing_kings && !sink(ValidationIssue::no_king(c))) return;
  }
  for (uint8_t f = FILE_1; f < FILE_NB; ++f) {
    for (const Color c : {BLACK, WHITE}) {
      // A file yields at most one issue per colour, however many pawns stand on it: three pawns
      // are reported once.
      if ((position.pieces(c, PAWN) & FILE_MASKS[f]).popcount() >= 2 &&
          !sink(ValidationIssue::double_pawn(File(f), c))) {
        return;
      }
    }
  }
  for (const Color c : {BLACK, WHITE}) {
    for (const HandLimit& limit : HAND_LIMITS) {
      // Each hand is measured by itself, without the other hand or the board, so ten pawns in both
      // hands pass.
      const uint32_t count = position.hand(c).count(limit.piece);
      if (count > limit.largest_valid && !sink(ValidationIssue::invalid_hand_count(limit.piece, count))) {
        return;
      }
    }
  }
  for (uint8_t s = 0; s < SQ_NB; ++s) {
    const Square sq = Square(s);
    const Piece pc = position.piece_on(sq);
    const PieceType pt = type_of(pc);
    // The issue records the square and piece type but not the colour, which a caller can read from
    // the position.
    if (is_dead_square(color_of(pc), pt, sq) && !sink(ValidationIssue::invalid_placement(sq, pt))) return;
  }
}

}  // namespace

std::string_view kind_name(ValidationIssue::Kind kind) {
  switch (kind) {
    case ValidationIssue::Kind::NoKing: return "NO_KING";
    case ValidationIssue::Kind::TwoKings: return "TWO_KINGS";
    case ValidationIssue::Kind::DoublePawn: return "DOUBLE_PAWN";
    case ValidationIssue::Kind::InvalidHandCount: return "INVALID_HAND_COUNT";
    case ValidationIssue::Kind::InvalidPlacement: return "INVALID_PLACEMENT";
  }
  // Reached only by a value outside the enumerators, as each named kind returns above.
  return "";
}

std::string to_string(const ValidationIssue& issue) {
  switch (issue.kind()) {
    case ValidationIssue::Kind::NoKing: return format_text("{:?} king is missing", issue.color());
    case ValidationIssue::Kind::TwoKings: return format_text("{:?} has two or more kings", issue.color());
    case ValidationIssue::Kind::DoublePawn:
      return format_text("{:?} has double pawn on file {:?}", issue.color(), issue.file());
    case ValidationIssue::Kind::InvalidHandCount:
      return format_text("invalid hand count for {:?}: {}", issue.hand_piece(), issue.count());
    case ValidationIssue::Kind::InvalidPlacement:
      return format_text("invalid placement of {:?} on {:?}", issue.piece_type(), issue.square());
  }
  return "";
}

std::vector<ValidationIssue> validate_all(const Position& position) {
  std::vector<ValidationIssue> issues;
  for_each_issue(position, true, [&](const ValidationIssue& issue) {
    issues.push_back(issue);
    return true;
  });
  return issues;
}

// The result stays empty when the sink is never called, which is how a position without issues is
// reported.
std::optional<ValidationIssue> validate(const Position& position) {
  std::optional<ValidationIssue> first;
  for_each_issue(position, false, [&](const ValidationIssue& issue) {
    first = issue;
    return false;
  });
  return first;
}

}  // namespace tavlon
