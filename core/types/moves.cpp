#include "types/moves.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

// Drop letters in type order: P is type 1 ... G is type 7.
constexpr std::string_view DROP_LETTERS = "PLNSBRG";

std::optional<Square> square_at(std::string_view text, size_t pos) { return parse_square(text.substr(pos, 2)); }

// The two USI characters of a board square; returns how many were written.
std::size_t write_square(Square sq, char* out) {
  out[0] = static_cast<char>('1' + file_of(sq));
  out[1] = static_cast<char>('a' + rank_of(sq));
  return 2;
}

}  // namespace

std::optional<Move> Move::from_usi(std::string_view text) {
  // Every accepted character is ASCII, so counting bytes decides the same as counting
  // characters: a non-ASCII character among the first four fails the square or letter test.
  // Board moves and drops come first; no special word reads as one.
  if (text.size() >= 4) {
    if (text[1] == '*') {
      const size_t letter = DROP_LETTERS.find(text[0]);
      if (letter == std::string_view::npos) return std::nullopt;
      const auto to = square_at(text, 2);
      if (!to) return std::nullopt;
      return new_drop(PieceType(PAWN + letter), *to);
    }
    const auto from = square_at(text, 0);
    const auto to = square_at(text, 2);
    if (from && to) {
      if (text.size() > 4 && text[4] == '+') return new_promote(*from, *to);
      return new_normal(*from, *to);
    }
  }
  if (text == "win") return MOVE_WIN;
  if (text == "resign") return MOVE_RESIGN;
  if (text == "null" || text == "0000") return MOVE_NULL;
  if (text == "none") return MOVE_NONE;
  return std::nullopt;
}

std::string Move::to_usi() const {
  if (*this == MOVE_NONE) return "none";
  if (*this == MOVE_NULL) return "null";
  if (*this == MOVE_RESIGN) return "resign";
  if (*this == MOVE_WIN) return "win";
  if (*this == MOVE_END || to() >= SQ_NB) return "";
  // Written into a small buffer and copied once: the text is at most five characters.
  char text[5];
  std::size_t size = 0;
  if (is_drop()) {
    const PieceType pt = dropped_piece();
    if (pt < PAWN || pt > GOLD) return "";
    text[size++] = DROP_LETTERS[pt - PAWN];
    text[size++] = '*';
  } else {
    if (from() >= SQ_NB) return "";
    size = write_square(from(), text);
  }
  size += write_square(to(), text + size);
  if (!is_drop() && is_promotion()) text[size++] = '+';
  return std::string(text, size);
}

std::string to_string(Move move) { return move.to_usi(); }

std::string debug_string(Move32 move) { return format_text("Move32({})", move.raw()); }

}  // namespace tavlon
