#pragma once

#include <expected>
#include <string_view>

#include "records/formats/kif/text_record_error.h"
#include "records/record.h"

namespace tavlon {

// Reads a KI2 text: the header, the start position (a diagram is recognised before the body
// can start), lines of move tokens resolved against the replayed position, comments,
// evaluations and consumed times, the result line, and every "変化" block (ended by its own
// "まで" line when it has one) into a variation of the line read before it.
std::expected<Record, Ki2Error> record_from_ki2(std::string_view text);

}  // namespace tavlon
