#include "book/book_key.h"

#include "board/zobrist.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

constexpr unsigned NO_SQUARE = 81;

}  // namespace

BookResult<BookKey> book_key_after(const Position& position, Move move) {
  const unsigned to = move.to();
  const unsigned field = move.raw() >> 7 & 0x7F;
  const Color us = position.side_to_move();
  const unsigned dropped = static_cast<unsigned>(us) * 16 + field;
  // Square 81 stands for no square; a drop's piece is the type in the mover's colour.
  const bool fits = to <= NO_SQUARE && (move.is_drop() ? dropped < PIECE_NB : field <= NO_SQUARE);
  if (!fits) {
    return book_failure(BookError::invalid_data(
        format_text("move {} has a square or dropped piece outside the key tables", move.raw())));
  }
  std::uint64_t board_key = position.board_key() ^ ZOBRIST_SIDE;
  std::uint64_t hand_key = position.hand_key();
  if (move.is_drop()) {
    if (field >= PAWN && field <= GOLD) hand_key -= ZOBRIST_HAND[us][field];
    board_key ^= ZOBRIST_PSQ[dropped][to];
    return BookKey{board_key ^ hand_key};
  }
  const Piece moving = field == NO_SQUARE ? NO_PIECE : position.piece_on(Square(field));
  // A promotion flag on a piece that cannot promote is ignored, as making the move would.
  const Piece arriving = move.is_promotion() ? promote(moving) : moving;
  const Piece captured = to == NO_SQUARE ? NO_PIECE : position.piece_on(Square(to));
  board_key ^= ZOBRIST_PSQ[captured][to] ^ ZOBRIST_PSQ[moving][field] ^ ZOBRIST_PSQ[arriving][to];
  // The captured piece goes to the mover's hand whatever its colour; a king goes nowhere.
  const PieceType base = demote(type_of(captured));
  if (captured != NO_PIECE && base >= PAWN && base <= GOLD) hand_key += ZOBRIST_HAND[us][base];
  return BookKey{board_key ^ hand_key};
}

}  // namespace tavlon
