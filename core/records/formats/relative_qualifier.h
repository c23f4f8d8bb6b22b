#pragma once

#include <optional>

#include "records/formats/relative_words.h"
#include "types/bitboard.h"
#include "types/color.h"
#include "types/piece.h"
#include "types/square.h"

namespace tavlon {

class Position;

// The words that tell the piece of type `pt` moving from `from` to `to` apart from the other
// `candidates`: the mover's pieces of that type that reach `to`, the mover among them. The first
// that names the mover alone, in the order of the usual rules: the movement word, then a position
// word, then both. Nothing when none does, which only more pieces of a kind than a game holds
// bring about (three horses in a row moving up).
std::optional<RelativeQualifier> relative_qualifier(Bitboard candidates, Square from, Square to, Color us,
                                                    PieceType pt);

// The same for a board move made from this position.
std::optional<RelativeQualifier> relative_qualifier(const Position& position, Square from, Square to);

}  // namespace tavlon
