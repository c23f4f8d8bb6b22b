#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "records/formats/csa/csa_error.h"
#include "records/record_metadata.h"

namespace tavlon {

// Appends the header lines of the metadata in the writer's order: $NOTE, N+, N-, $EVENT, $SITE,
// $START_TIME, $END_TIME, the time controls, $MAX_MOVES, $JISHOGI, then the custom attributes
// whose keys no line above used. Each value must stay on its line: a line break in a value, or
// a colon or line break in a custom key, is refused and nothing is appended.
std::expected<void, CsaError> append_csa_header(const RecordMetadata& metadata, std::vector<std::string>& lines);

// Reads a header statement, the text after its dollar sign, into the metadata; a statement
// without a colon is skipped.
void read_csa_header_line(std::string_view statement, RecordMetadata& metadata);

}  // namespace tavlon
