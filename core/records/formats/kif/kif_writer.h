#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "board/position/position.h"
#include "records/formats/kif/text_record_error.h"
#include "records/record.h"
#include "types/moves.h"
#include "types/square.h"

namespace tavlon {

// Writes a record as KIF: the header, a 手合割 line or a board diagram, the move table of the
// main line with its times, evaluations and comments, its terminal line, the terminal's comment
// and the result line, then one "変化" block for every variation at every depth, in the order
// the reader rebuilds them. A custom header key the reader would misread is refused.
std::expected<std::string, KifError> record_to_kif(const Record& record);

// The move as the KIF move table writes it ("７六歩(77)", "同　銀(68)", "５五歩打"), padded to
// 12 columns.
std::string kif_move_text(const Position& position, Move32 move, std::optional<Square> previous);

// One line of the move table: the ply right-aligned in 4 columns, the text, the move's time and
// the mover's running total, and "+" when the move has alternatives.
std::string kif_move_line(uint64_t ply, std::string_view text, uint32_t ms, uint32_t total_ms, bool has_variations);

// The text with spaces appended up to 12 display columns.
std::string pad_display_width(std::string_view text);

}  // namespace tavlon
