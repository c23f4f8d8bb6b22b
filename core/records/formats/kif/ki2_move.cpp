/*
 * Builds the KI2 text of one move by appending side mark, destination or 同, piece name, relative
 * words and promotion suffix in that order. move_to_ki2 reads the side to move, the last move and
 * the attackers from the position, so it must be called before the move is played. A move that
 * cannot be written yields nothing, not a partial text.
 */
#include "records/formats/kif/ki2_move.h"

#include "board/position/position.h"
#include "records/formats/kif/kif_text.h"
#include "records/formats/relative_qualifier.h"
#include "text/kanji.h"
#include "types/promotion.h"

namespace tavlon {

std::string ki2_square(Square sq) {
  std::string text(FULLWIDTH_DIGITS[file_of(sq)]);
  text += KANJI_NUMERALS[rank_of(sq)];
  return text;
}

std::optional<std::string> move_to_ki2(const Position& position, Move32 move) {
  if (!move.move().is_normal()) return std::nullopt;
  const Color us = position.side_to_move();
  const Square to = move.to();
  const bool same_square = position.last_move().move().is_normal() && position.last_move().to() == to;
  const Bitboard occupied = position.occupied();

  std::string text(us == BLACK ? "▲" : "△");
  text += same_square ? std::string(SAME_SQUARE) : ki2_square(to);

  if (move.is_drop()) {
    const PieceType pt = move.dropped_piece();
    text += KI2_PIECE_NAMES[pt];
    // 打 is added only when a piece of the same kind on the board could also move to the square.
    if ((position.attackers_to(us, to, occupied) & position.pieces(us, pt)).any()) {
      text += ki2_relative_word(RelativeWord::Drop);
    }
  } else {
    // The move holds the piece as it is afterwards, but the text names it as it was before: a pawn
    // promoting to と (9) is written 歩 (1).
    const int after = type_of(move.piece_after_move());
    const int moving = move.is_promotion() ? after - PROMOTED : after;
    if (moving < PAWN || moving > DRAGON) return std::nullopt;
    const PieceType pt = PieceType(moving);
    const Square from = move.from();
    text += KI2_PIECE_NAMES[pt];

    const Bitboard candidates = position.attackers_to(us, to, occupied) & position.pieces(us, pt);
    const std::optional<RelativeQualifier> qualifier = relative_qualifier(candidates, from, to, us, pt);
    if (!qualifier) return std::nullopt;
    if (qualifier->position) text += ki2_relative_word(*qualifier->position);
    if (qualifier->movement) text += ki2_relative_word(*qualifier->movement);
    // 不成 marks a declined choice, so it needs a promotable piece, a move touching the zone and a
    // square where staying unpromoted is allowed.
    const bool promotion_optional = is_promotable(pt) && candidates.test(from) &&
                                    (in_promotion_zone(us, from) || in_promotion_zone(us, to)) &&
                                    !is_dead_square(us, pt, to);
    if (move.is_promotion()) {
      text += "成";
    } else if (promotion_optional) {
      text += "不成";
    }
  }

  // "同" and a one-character name are padded to the width of a square: ▲同　歩. Every
  // character of a KI2 text is three bytes in UTF-8.
  constexpr std::size_t CHARACTER_BYTES = 3;
  if (same_square && text.size() == 3 * CHARACTER_BYTES) text.insert(2 * CHARACTER_BYTES, IDEOGRAPHIC_SPACE);
  return text;
}

}  // namespace tavlon
