#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_metadata.h"

namespace tavlon {

// Appends the header lines of the metadata in the fixed order of the format, each value trimmed
// as the reader trims it, then the custom attributes. A custom attribute whose key the reader
// reads into a field (下手 as 先手, 備考, ...) is written as that field's line when the record
// lacks the field, 備考 after the comment's own lines, and is left out otherwise; a text kept for
// a time control or the maximum number of moves, under this format's key or another's, is
// written as parsed_header_lines says; 手合割 is left to the start position. So the lines read
// back as written. Nothing is appended when a value holding a line break, or a custom key holding
// a line break or a colon, would be read back as other lines or another key: the text names the
// field.
std::expected<void, std::string> write_kif_header(std::vector<std::string>& lines, const RecordMetadata& metadata);

// Reads one trimmed header line "key：value" (or "key:value") into the metadata, a time control
// or a maximum number of moves keeping its text as read_parsed_header_text says; a line without
// a colon changes nothing. Never fails.
void parse_kif_header_line(RecordMetadata& metadata, std::string_view line);

}  // namespace tavlon
