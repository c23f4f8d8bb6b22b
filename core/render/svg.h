#pragma once

#include <optional>
#include <string>

#include "board/position/position.h"
#include "types/moves.h"

namespace tavlon {

// The SVG image of the position: 230 x 192 units, file 9 on the left and rank a at the top,
// each side's hand as a column of characters (Black's bottom right, White's turned upside down
// top left). A normal last move highlights its destination and, for a board move, its origin.
// A scale that is not a positive finite number, or that would make the size infinite, counts
// as 1.0.
std::string to_svg(const Position& position, std::optional<Move> last_move, float scale);

}  // namespace tavlon
