#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "records/formats/csa/csa_error.h"
#include "records/record_metadata.h"

namespace tavlon {

// Appends the header lines of the metadata in the writer's order: $NOTE, N+, N-, $EVENT, $SITE,
// $START_TIME, $END_TIME, the time controls, $MAX_MOVES, $JISHOGI, then the custom attributes,
// each value trimmed as the reader trims it. A custom attribute whose key the reader reads into
// a field ($EVENT, $NOTE, ...) is written as that field's line when the record lacks the field
// (a note after the comment), and is left out otherwise; a text kept for a time control or the
// maximum number of moves, under this format's key or another's, is written as
// parsed_header_lines says. So the lines read back as written. Each value must stay on its line:
// a line break in a value, or a colon or line break in a custom key, is refused and nothing is
// appended.
std::expected<void, CsaError> append_csa_header(const RecordMetadata& metadata, std::vector<std::string>& lines);

// Reads a header statement, the text after its dollar sign, into the metadata, a time control or
// a maximum number of moves keeping its text as read_parsed_header_text says; a statement without
// a colon is skipped.
void read_csa_header_line(std::string_view statement, RecordMetadata& metadata);

}  // namespace tavlon
