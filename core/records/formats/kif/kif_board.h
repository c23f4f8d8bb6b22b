#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/position/position.h"
#include "records/formats/start_board.h"
#include "types/hand.h"

namespace tavlon {

// The board diagram of a position: White's hand line, the file numbers, the bordered rows
// (White's pieces marked "v"), Black's hand line and "先手番" or "後手番".
std::vector<std::string> write_kif_board(const Position& position);

// One side's hand as a hand line writes it: pawn first, counts of two or more as kanji numerals
// (歩十八), pieces separated by U+3000, "なし" when empty.
std::string kif_hand_text(Hand hand);

// The diagram read from the line after the file-number line at `index`: the squares found and
// the index of the first line after the diagram. Never fails; unreadable cells are skipped.
struct KifBoardRows {
  std::size_t next;
  CsaBoardMap board;
};
KifBoardRows parse_kif_board_row(const std::vector<std::string_view>& lines, std::size_t index);

// True for the file-number line that opens a diagram, as written (not trimmed).
bool is_kif_board_header(std::string_view line);

// The pieces of a hand line's value by CSA code; counts may be kanji numerals or digits.
CsaHandCounts parse_kif_hand_line(std::string_view value);

// A trimmed header line that names a hand ("先手の持駒：..."): stores its counts under '+' or '-'
// in the map and returns true; false for any other line.
bool read_kif_hand_line(std::string_view line, CsaHandMap& hands);

}  // namespace tavlon
