#include "records/formats/csa/csa_move.h"

#include "board/position/position.h"
#include "records/formats/piece_codes.h"

namespace tavlon {

namespace {

constexpr bool is_csa_digit(char c) { return c >= '1' && c <= '9'; }

// A square as its file digit and rank digit, both 1-9.
std::optional<Square> csa_square(char file, char rank) {
  if (!is_csa_digit(file) || !is_csa_digit(rank)) return std::nullopt;
  return make_square(File(file - '1'), Rank(rank - '1'));
}

void append_csa_square(std::string& text, Square sq) {
  text += static_cast<char>('1' + file_of(sq));
  text += static_cast<char>('1' + rank_of(sq));
}

}  // namespace

std::optional<Move32> move_from_csa(const Position& position, std::string_view text) {
  const Color us = position.side_to_move();
  if (text.size() == 7) {
    if (text[0] != (us == BLACK ? '+' : '-')) return std::nullopt;
    text.remove_prefix(1);
  }
  if (text.size() != 6) return std::nullopt;
  // Every accepted byte is ASCII, so a non-ASCII byte anywhere fails one of these tests.
  const std::optional<Square> to = csa_square(text[2], text[3]);
  const std::optional<PieceType> code = piece_type_from_csa(text.substr(4, 2));
  if (!to || !code) return std::nullopt;

  if (text[0] == '0' && text[1] == '0') {
    const PieceType kind = demote(*code);
    if (kind == KING) return std::nullopt;
    return Move32(Move::new_drop(kind, *to), make_piece(us, kind));
  }
  const std::optional<Square> from = csa_square(text[0], text[1]);
  if (!from) return std::nullopt;
  const Piece piece = position.piece_on(*from);
  if (piece == NO_PIECE || color_of(piece) != us) return std::nullopt;
  const PieceType pt = type_of(piece);
  if (*code == pt) return Move32::new_normal(*from, *to, piece);
  if (is_promotable(pt) && *code == promote(pt)) return Move32::new_promote(*from, *to, piece);
  return std::nullopt;
}

std::optional<std::string> to_csa(Move32 move) {
  if (!move.move().is_normal()) return std::nullopt;
  const PieceType pt = move.is_drop() ? move.dropped_piece() : type_of(move.piece_after_move());
  if (pt < PAWN || pt > DRAGON) return std::nullopt;
  std::string text;
  if (move.is_drop()) {
    text = "00";
  } else {
    append_csa_square(text, move.from());
  }
  append_csa_square(text, move.to());
  text += CSA_PIECE_CODES[pt];
  return text;
}

}  // namespace tavlon
