#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "records/formats/kif/text_record_error.h"
#include "types/moves.h"
#include "types/square.h"

namespace tavlon {

// A move line of the KIF move table, read without a position.
struct ParsedKifMove {
  Move move;
  // The square a following 同 refers to (the drop square for a drop).
  Square to;
  std::optional<uint32_t> time_ms;
  // The line without its time column, trimmed; a view into the line read.
  std::string_view text;
};

// The line with the alternative piece spellings mapped onto one: 王 玉, 竜 龍, 成銀 全, 成桂 圭,
// 成香 杏, 成歩 と.
std::string normalize_kif_piece_names(std::string_view line);

// Reads a trimmed move line such as "1 ７六歩(77) ( 0:01/00:00:01)" with the previous
// destination (for 同), in one pass over the line for its time column. The piece name is not
// compared with the board.
std::expected<ParsedKifMove, KifError> parse_kif_move_line(std::string_view line, std::optional<Square> previous);

// True when the line, after its ply number, starts like a move: a destination square or 同.
// Such a line is a broken move, never a terminal word.
bool starts_like_kif_move(std::string_view line);

// The text after leading white space, a run of ASCII digits and white space again.
std::string_view skip_ply_number(std::string_view line);

}  // namespace tavlon
