/*
 * Answers Python's questions about a board without changing it: what stands where, what is in
 * hand, and which squares are attacked. The free functions take the PyBoard by const reference and
 * hand the work to its Position. A square or piece type from the caller is range-checked before it
 * reaches the position, and a bad one gets an empty answer rather than an error. Several functions
 * build on one another to share that check: attacks_by goes through pieces_for, which goes through
 * pieces_by_type. add_board_query_members then binds them to the Python class.
 */
#include "binding/dict_builder.h"
#include "board/attack_tables.h"
#include "classes/board/board.h"
#include "classes/hand_bitboard.h"
#include "classes/pieces.h"

#include <array>
#include <cstdint>
#include <span>
#include <tuple>

namespace tavlon::py {
namespace {

// Square NONE is a valid argument: an empty square nobody attacks.
Piece piece_on(const PyBoard& board, const Square& square) {
  // Board squares run from 0 to SQ_NB - 1, so SQ_NB itself already fails the test and the position
  // never sees it.
  return square < SQ_NB ? board.position.piece_on(square) : NO_PIECE;
}

bool is_square_empty(const PyBoard& board, const Square& square) { return piece_on(board, square) == NO_PIECE; }

Hand hand(const PyBoard& board, const Color& color) { return board.position.hand(color); }

Result<Ref> hand_counts(const PyBoard& board, const Color& color) {
  const Hand hand = board.position.hand(color);
  // Indexed by the numeric value of HandPiece, so the letters must stay in that enum's order; a
  // swap would compile and put counts under the wrong key. If HAND_PIECE_NB grew without a new
  // letter, the extra slot would be a null pointer.
  static constexpr std::array<const char*, HAND_PIECE_NB> KEYS{"P", "L", "N", "S", "B", "R", "G"};
  DictBuilder dict;
  // Zero counts are written too, so a caller can read any of the letters without testing for the
  // key first.
  for (std::uint8_t hp = 0; hp < HAND_PIECE_NB; ++hp) dict.set(KEYS[hp], hand.count(HandPiece(hp)));
  return dict.finish();
}

Square king_square(const PyBoard& board, const Color& color) { return board.position.king_square(color); }

Result<Ref> iter_pieces(const PyBoard& board) {
  // One slot per square is enough, because a bitboard holds a square at most once.
  std::array<std::tuple<Square, Piece>, SQ_NB> pieces;
  std::size_t count = 0;
  for (const Square square : board.position.pieces()) pieces[count++] = {square, board.position.piece_on(square)};
  // The span stops at count, which keeps the unfilled tail of the array out of the list; a board
  // without pieces gives an empty list.
  return create_list(std::span(pieces.data(), count));
}

Bitboard pieces(const PyBoard& board) { return board.position.occupied(); }
// The complement is taken within BB_ALL, so a square is in either pieces() or empties(), not in
// both.
Bitboard empties(const PyBoard& board) { return BB_ALL.andnot(board.position.occupied()); }

// Types 0 (none) and 15 (gold-like) are never placed, so their sets stay empty.
Bitboard pieces_by_type(const PyBoard& board, const PieceType& piece_type) {
  // A type at or past PIECE_TYPE_NB gives the empty set here, and so it does in the callers that
  // build on this function.
  return piece_type < PIECE_TYPE_NB ? board.position.pieces(piece_type) : Bitboard{};
}

Bitboard pieces_by_color(const PyBoard& board, const Color& color) { return board.position.pieces(color); }

Bitboard pieces_for(const PyBoard& board, const PieceType& piece_type, const Color& color) {
  return pieces_by_type(board, piece_type) & board.position.pieces(color);
}

Bitboard golds(const PyBoard& board) { return board.position.golds(); }
Bitboard bishop_horse(const PyBoard& board) { return board.position.bishop_horse(); }
Bitboard rook_dragon(const PyBoard& board) { return board.position.rook_dragon(); }

// The occupancy only decides where lines stop; the attackers always come from the board.
Bitboard attackers_to(const PyBoard& board, const Square& square, const Bitboard& occupied) {
  return square < SQ_NB ? board.position.attackers_to(square, occupied) : Bitboard{};
}

Bitboard attackers_to_color(const PyBoard& board, const Color& color, const Square& square, const Bitboard& occupied) {
  return square < SQ_NB ? board.position.attackers_to(color, square, occupied) : Bitboard{};
}

// Same as attackers_to_color with the board's own occupancy, for callers who do not want to try
// out added or removed pieces.
Bitboard attackers_to_color_current(const PyBoard& board, const Color& color, const Square& square) {
  return attackers_to_color(board, color, square, board.position.occupied());
}

// Lines include their first occupied square, whoever stands there.
Bitboard attacks_by(const PyBoard& board, const Color& color, const PieceType& piece_type) {
  const Position& position = board.position;
  Bitboard attacks;
  // An unknown piece type makes pieces_for return an empty set, so the loop does not run and the
  // result is empty.
  for (const Square from : pieces_for(board, piece_type, color)) {
    // The sets are merged, so a square reached by two pieces appears once and the number of
    // attackers is lost; attackers_to_color keeps it.
    attacks |= attacks_from(piece_type, from, color, position.occupied());
  }
  return attacks;
}

bool is_attacked_by(const PyBoard& board, const Square& square, const Color& by_color) {
  const Position& position = board.position;
  // The range test must come first, since && then skips the position's lookup. The position takes
  // the color before the square, the reverse of the Python order.
  return square < SQ_NB && position.is_attacked_by(by_color, square, position.occupied());
}

bool is_in_check(const PyBoard& board) { return board.position.in_check(); }

std::uint64_t zobrist_hash(const PyBoard& board) { return board.position.key(); }

}  // namespace

// In each signature string $self stands for the board and the other names follow the order of the
// C++ parameters. Swapping two names in a string would mislabel the arguments.
void add_board_query_members(ClassDef<PyBoard>& board) {
  board.method<"piece_on($self, square)", &piece_on>()
      .method<"is_square_empty($self, square)", &is_square_empty>()
      .method<"hand($self, color)", &hand>()
      .method<"hand_counts($self, color)", &hand_counts>()
      .method<"king_square($self, color)", &king_square>()
      .method<"pieces($self)", &pieces>()
      .method<"empties($self)", &empties>()
      .method<"pieces_by_type($self, piece_type)", &pieces_by_type>()
      .method<"pieces_by_color($self, color)", &pieces_by_color>()
      .method<"pieces_for($self, piece_type, color)", &pieces_for>()
      .method<"golds($self)", &golds>()
      .method<"bishop_horse($self)", &bishop_horse>()
      .method<"rook_dragon($self)", &rook_dragon>()
      .method<"iter_pieces($self)", &iter_pieces>()
      .method<"attackers_to($self, square, occupied)", &attackers_to>()
      .method<"attackers_to_color($self, color, square, occupied)", &attackers_to_color>()
      .method<"attackers_to_color_current($self, color, square)", &attackers_to_color_current>()
      .method<"is_attacked_by($self, square, by_color)", &is_attacked_by>()
      .method<"attacks_by($self, color, piece_type)", &attacks_by>()
      .method<"is_in_check($self)", &is_in_check>()
      .method<"zobrist_hash($self)", &zobrist_hash>();
}

}  // namespace tavlon::py
