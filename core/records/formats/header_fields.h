#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "records/record_metadata.h"

namespace tavlon {

// The maximum number of moves of a header text: an optional plus sign and ASCII digits that fit
// in 32 bits.
std::optional<uint32_t> parse_header_max_moves(std::string_view text);

// Gives each standard value and the impasse rule that `header` lacks the value it has in `read`,
// the metadata a format's reader makes of the custom attributes whose keys it reads into those
// fields; a comment so read follows `header`'s own. A header writer writes the result, so that
// such an attribute is written where and as its field is, and reading the text again gives the
// text again. The parsed fields have lines of their own (parsed_header_lines).
void fill_absent_fields(RecordMetadata& header, RecordMetadata read);

}  // namespace tavlon
