#include "records/formats/relative_qualifier.h"

#include <array>
#include <cstddef>
#include <optional>

#include "board/position/position.h"
#include "records/formats/relative_filter.h"

namespace tavlon {

RelativeQualifier relative_qualifier(Bitboard candidates, Square from, Square to, Color us, PieceType pt) {
  if (!candidates.more_than_one()) return {};
  const RelativeWord movement = movement_word(from, to, us);
  const auto names_the_mover_alone = [&](const RelativeQualifier& words) {
    return named_candidates(candidates, to, us, pt, words) == square_bb(from);
  };
  if (const RelativeQualifier words{.position = std::nullopt, .movement = movement}; names_the_mover_alone(words)) {
    return words;
  }

  // A horse or a dragon is left or right of the others, never 直; another piece is named by its
  // side of the destination.
  std::array<RelativeWord, 2> positions{RelativeWord::Left, RelativeWord::Right};
  std::size_t position_count = 2;
  if (pt != HORSE && pt != DRAGON) {
    const std::optional<RelativeWord> side = side_word(from, to, us);
    position_count = side ? 1 : 0;
    if (side) positions[0] = *side;
  }
  for (const bool with_movement : {false, true}) {
    for (std::size_t i = 0; i < position_count; ++i) {
      const RelativeQualifier words{.position = positions[i],
                                    .movement = with_movement ? std::optional(movement) : std::nullopt};
      if (names_the_mover_alone(words)) return words;
    }
  }
  // Only more pieces of a kind than a game holds leave no words that name the mover alone.
  return {.position = std::nullopt, .movement = movement};
}

RelativeQualifier relative_qualifier(const Position& position, Square from, Square to) {
  const Color us = position.side_to_move();
  const PieceType pt = type_of(position.piece_on(from));
  const Bitboard candidates = position.attackers_to(us, to, position.occupied()) & position.pieces(us, pt);
  return relative_qualifier(candidates, from, to, us, pt);
}

}  // namespace tavlon
