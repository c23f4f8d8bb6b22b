/*
 * Chooses words by trial: each wording is run through named_candidates and accepted only when
 * exactly the mover's square is left. The Position overload collects the candidates from the board
 * and passes them to the bitboard overload, which does the trials.
 */
#include "records/formats/relative_qualifier.h"

#include <optional>

#include "board/position/position.h"
#include "records/formats/relative_filter.h"

namespace tavlon {

std::optional<RelativeQualifier> relative_qualifier(Bitboard candidates, Square from, Square to, Color us,
                                                    PieceType pt) {
  // A lone candidate succeeds with an empty qualifier, which is not the same as the nullopt below.
  if (!candidates.more_than_one()) return RelativeQualifier{};
  const RelativeWord movement = movement_word(from, to, us);
  const auto names_the_mover_alone = [&](const RelativeQualifier& words) {
    return named_candidates(candidates, to, us, pt, words) == square_bb(from);
  };
  if (const RelativeQualifier words{.position = std::nullopt, .movement = movement}; names_the_mover_alone(words)) {
    return words;
  }

  // A horse or a dragon is named left or right of the others, never 直; another piece by its
  // side of the destination.
  const bool horse_or_dragon = pt == HORSE || pt == DRAGON;
  const std::optional<RelativeWord> side = side_word(from, to, us);
  for (const bool with_movement : {false, true}) {
    for (const RelativeWord position : {RelativeWord::Left, RelativeWord::Right, RelativeWord::Straight}) {
      // For other pieces side is empty on the destination file unless moving up; no position
      // equals it, so both passes try nothing.
      if (horse_or_dragon ? position == RelativeWord::Straight : position != side) continue;
      const RelativeQualifier words{.position = position,
                                    .movement = with_movement ? std::optional(movement) : std::nullopt};
      if (names_the_mover_alone(words)) return words;
    }
  }
  return std::nullopt;
}

std::optional<RelativeQualifier> relative_qualifier(const Position& position, Square from, Square to) {
  const Color us = position.side_to_move();
  const PieceType pt = type_of(position.piece_on(from));
  // Needs the position before the move is played, with the mover still on from and its side to
  // move.
  const Bitboard candidates = position.attackers_to(us, to, position.occupied()) & position.pieces(us, pt);
  return relative_qualifier(candidates, from, to, us, pt);
}

}  // namespace tavlon
