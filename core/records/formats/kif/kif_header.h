#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_metadata.h"

namespace tavlon {

// Why the metadata cannot be written as header lines: a value holding a line break, or a custom
// key holding a line break or a colon, would be read back as other lines or another key. The
// text names the field; nothing when every field fits on its line.
std::optional<std::string> kif_header_problem(const RecordMetadata& metadata);

// Appends the header lines of the metadata in the fixed order of the format; call
// kif_header_problem first.
void write_kif_header(std::vector<std::string>& lines, const RecordMetadata& metadata);

// Reads one trimmed header line "key：value" (or "key:value") into the metadata; a line without
// a colon changes nothing. Never fails.
void parse_kif_header_line(RecordMetadata& metadata, std::string_view line);

}  // namespace tavlon
