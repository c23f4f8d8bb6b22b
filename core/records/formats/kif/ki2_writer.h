#pragma once

#include <expected>
#include <string>

#include "records/formats/kif/text_record_error.h"
#include "records/record.h"

namespace tavlon {

// Writes a record as KI2: the header, a 手合割 line or a board diagram, the root comment, the
// main line six moves to a line with evaluation and comment lines, its result line and the
// terminal's comment, then one "変化" block for every variation at every depth (a variation's
// terminal as its own "まで" line), in the order the reader rebuilds them. A custom header key
// the reader would misread is refused, and so is a move no relative words tell from its like
// pieces (only more of a kind than a game holds bring one about).
std::expected<std::string, Ki2Error> record_to_ki2(const Record& record);

}  // namespace tavlon
