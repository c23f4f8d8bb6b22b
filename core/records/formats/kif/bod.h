#pragma once

#include <optional>
#include <string>

#include "board/position/position.h"
#include "types/hand.h"

namespace tavlon {

// The hand text of a BOD hand line: rook first, pawn last, counts of two or more as
// kanji_count, entries separated by U+3000, "なし" for an empty hand ("飛　角　歩五").
std::string hand_to_bod(Hand hand);

// The BOD board diagram: White's hand line, the file header, the bordered board with White's
// pieces marked "v", Black's hand line and "後手番" when White is to move; lines joined with
// "\n", no final newline.
std::string to_bod(const Position& position);

// The diagram and, after a normal last move, a line naming that move in KI2 text as played from
// the position before it ("手数＝1　▲７六歩　まで"), left out when no KI2 text names it; nothing when
// the last move cannot be undone.
std::optional<std::string> to_bod_with_last_move(const Position& position);

}  // namespace tavlon
