#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "types/moves.h"
#include "types/piece.h"
#include "types/square.h"

namespace tavlon {

class Position;

// KI2 piece names by piece type 1-14 (UTF-8); empty for 0 and 15.
inline constexpr std::array<std::string_view, PIECE_TYPE_NB> KI2_PIECE_NAMES{
    "", "歩", "香", "桂", "銀", "角", "飛", "金", "玉", "と", "成香", "成桂", "成銀", "馬", "龍", "",
};

// A square in Japanese text: the full-width file digit then the kanji rank, such as "７六".
// The square must be on the board.
std::string ki2_square(Square sq);

// The KI2 text of a move made from this position, such as "▲７六歩", "△同　銀" or "▲５八金右";
// the move's piece field names the piece after the move. Nothing for special moves, values whose
// squares, kind or piece cannot be written, and a move that no relative words tell from the other
// pieces of its kind reaching its destination (relative_qualifier).
std::optional<std::string> move_to_ki2(const Position& position, Move32 move);

}  // namespace tavlon
