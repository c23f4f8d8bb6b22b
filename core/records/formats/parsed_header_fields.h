#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "records/record_metadata.h"
#include "records/time_control.h"

namespace tavlon {

// The header fields whose text a reader parses into a value, rather than keeping it as it is.
enum class ParsedHeaderField : uint8_t { TimeControl, BlackTimeControl, WhiteTimeControl, MaxMoves };

inline constexpr std::size_t PARSED_HEADER_FIELD_NB = 4;

// What a parsed field holds: nothing, a time control, or a maximum number of moves.
using ParsedHeaderValue = std::variant<std::monostate, TimeControl, uint32_t>;

// What a reader's optional result is as a parsed field's value.
template <class T>
ParsedHeaderValue parsed_header_value(const std::optional<T>& value) {
  return value ? ParsedHeaderValue(*value) : ParsedHeaderValue();
}

// A format's header key and the field its reader parses under it.
struct ParsedHeaderKey {
  std::string_view key;
  ParsedHeaderField field;
};

// A header line as a writer writes it: its key and its value.
struct HeaderLine {
  std::string_view key;
  std::string text;

  friend bool operator==(const HeaderLine&, const HeaderLine&) = default;
};

// How one format reads and writes the parsed fields.
struct ParsedHeaderDialect {
  // The format's keys; the first key of a field is the one a text kept under another format's
  // key is written under.
  std::span<const ParsedHeaderKey> keys;
  // Whether the reader trims keys and values of white space.
  bool trims;
  // What the reader makes of a text under a key of the field.
  ParsedHeaderValue (*read)(ParsedHeaderField field, std::string_view text);
  // The line the writer writes for a value that is present.
  HeaderLine (*own_line)(ParsedHeaderField field, const ParsedHeaderValue& value);
};

// The keys of the Japanese headers (KIF, KI2 and JKF), one per field in field order, and of CSA.
inline constexpr std::array<ParsedHeaderKey, 4> JAPANESE_PARSED_HEADER_KEYS{{
    {"持ち時間", ParsedHeaderField::TimeControl},
    {"先手持ち時間", ParsedHeaderField::BlackTimeControl},
    {"後手持ち時間", ParsedHeaderField::WhiteTimeControl},
    {"最大手数", ParsedHeaderField::MaxMoves},
}};
inline constexpr std::array<ParsedHeaderKey, 5> CSA_PARSED_HEADER_KEYS{{
    {"TIME_LIMIT", ParsedHeaderField::TimeControl},
    {"TIME", ParsedHeaderField::TimeControl},
    {"TIME+", ParsedHeaderField::BlackTimeControl},
    {"TIME-", ParsedHeaderField::WhiteTimeControl},
    {"MAX_MOVES", ParsedHeaderField::MaxMoves},
}};

// The key of a format's keys; nothing when the format has no such key.
const ParsedHeaderKey* find_parsed_header_key(std::span<const ParsedHeaderKey> keys, std::string_view key);

// Whether a custom attribute is a text kept for a parsed field: its key, as the format's reader
// reads keys, names the field in any format's header (持ち時間, TIME_LIMIT, ...). A writer leaves
// such an attribute to parsed_header_lines.
bool is_kept_header_text(const ParsedHeaderDialect& dialect, std::string_view attribute_key);

// Reads a text under one of the format's keys: the field takes what the format parses from it
// (absent when it parses nothing), and the text is kept as a custom attribute under its key
// unless the format writes that value as this very line, so that the text is written again as
// it was read. A text kept before under the format's keys for the field gives way.
void read_parsed_header_text(RecordMetadata& metadata, const ParsedHeaderDialect& dialect, const ParsedHeaderKey& key,
                             std::string_view text);

// The line a format writes for each parsed field, in field order; nothing for an absent field
// with no text kept for it. A kept text, under any format's key for the field, is written as it
// is where the format reads it as the field's value, and is the line of an absent field whatever
// it reads as; otherwise a field is written as the format's own line for its value. A text kept
// under another format's key is written under the key of the format's own line, or for an absent
// field under the format's first key for it. Every attribute named like a parsed field stands
// for its field: a writer writes no other line for it.
std::array<std::optional<HeaderLine>, PARSED_HEADER_FIELD_NB> parsed_header_lines(const RecordMetadata& metadata,
                                                                                  const ParsedHeaderDialect& dialect);

}  // namespace tavlon
