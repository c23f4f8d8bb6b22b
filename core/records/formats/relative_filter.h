#pragma once

#include <optional>

#include "records/formats/relative_words.h"
#include "types/bitboard.h"
#include "types/color.h"
#include "types/piece.h"
#include "types/square.h"

namespace tavlon {

// How a piece of side `us` moving from `from` to `to` moves, seen from its side: 上, 寄 or 引.
RelativeWord movement_word(Square from, Square to, Color us);

// Where that piece stands relative to the destination's file, seen from its side: 左 or 右, or 直
// on that file moving up; nothing on that file moving sideways or down.
std::optional<RelativeWord> side_word(Square from, Square to, Color us);

// The pieces of `candidates` (the pieces of type `pt` of side `us` that reach `to`) that `words`
// can name. The movement word keeps the pieces that move so; the position word then keeps those
// whose side_word it is, except that for a horse or a dragon among others 左 and 右 keep the
// pieces furthest to that side of the rest. The KI2 reader and the choice of words when writing
// both go through here, so that what is written reads back as the move it names.
Bitboard named_candidates(Bitboard candidates, Square to, Color us, PieceType pt, RelativeQualifier words);

}  // namespace tavlon
