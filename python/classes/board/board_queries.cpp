#include "binding/dict_builder.h"
#include "classes/board/board.h"
#include "classes/pieces.h"

#include <array>
#include <cstdint>
#include <span>
#include <tuple>

namespace tavlon::py {
namespace {

// Square NONE is a valid argument: an empty square nobody attacks.
Piece piece_on(const PyBoard& board, const Square& square) {
  return square < SQ_NB ? board.position.piece_on(square) : NO_PIECE;
}

bool is_square_empty(const PyBoard& board, const Square& square) { return piece_on(board, square) == NO_PIECE; }

Result<Ref> hand_counts(const PyBoard& board, const Color& color) {
  const Hand hand = board.position.hand(color);
  static constexpr std::array<const char*, HAND_PIECE_NB> KEYS{"P", "L", "N", "S", "B", "R", "G"};
  DictBuilder dict;
  for (std::uint8_t hp = 0; hp < HAND_PIECE_NB; ++hp) dict.set(KEYS[hp], hand.count(HandPiece(hp)));
  return dict.finish();
}

Square king_square(const PyBoard& board, const Color& color) { return board.position.king_square(color); }

Result<Ref> iter_pieces(const PyBoard& board) {
  std::array<std::tuple<Square, Piece>, SQ_NB> pieces;
  std::size_t count = 0;
  for (const Square square : board.position.pieces()) pieces[count++] = {square, board.position.piece_on(square)};
  return create_list(std::span(pieces.data(), count));
}

bool is_attacked_by(const PyBoard& board, const Square& square, const Color& by_color) {
  const Position& position = board.position;
  return square < SQ_NB && position.is_attacked_by(by_color, square, position.occupied());
}

bool is_in_check(const PyBoard& board) { return board.position.in_check(); }

std::uint64_t zobrist_hash(const PyBoard& board) { return board.position.key(); }

}  // namespace

void add_board_query_members(ClassDef<PyBoard>& board) {
  board.method<"piece_on($self, square)", &piece_on>()
      .method<"is_square_empty($self, square)", &is_square_empty>()
      .method<"hand_counts($self, color)", &hand_counts>()
      .method<"king_square($self, color)", &king_square>()
      .method<"iter_pieces($self)", &iter_pieces>()
      .method<"is_attacked_by($self, square, by_color)", &is_attacked_by>()
      .method<"is_in_check($self)", &is_in_check>()
      .method<"zobrist_hash($self)", &zobrist_hash>();
}

}  // namespace tavlon::py
