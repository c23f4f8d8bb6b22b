#pragma once

#include <expected>
#include <string_view>

#include "records/formats/kif/text_record_error.h"
#include "records/record.h"

namespace tavlon {

// Reads a KIF text: the header into the metadata, the start position from a diagram or a
// handicap name, the move table into the main line with times, comments and evaluations, the
// terminal line or result line into its terminal, and every "変化" block, before or after the
// main line's end, into a variation of the line read before it.
std::expected<Record, KifError> record_from_kif(std::string_view text);

}  // namespace tavlon
