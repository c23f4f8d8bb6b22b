#include "records/formats/parsed_header_fields.h"

#include <algorithm>
#include <ranges>

#include "text/unicode.h"

namespace tavlon {

namespace {

ParsedHeaderValue field_value(const RecordMetadata& metadata, ParsedHeaderField field) {
  switch (field) {
    case ParsedHeaderField::TimeControl: return parsed_header_value(metadata.time_control);
    case ParsedHeaderField::BlackTimeControl: return parsed_header_value(metadata.black_time_control);
    case ParsedHeaderField::WhiteTimeControl: return parsed_header_value(metadata.white_time_control);
    case ParsedHeaderField::MaxMoves: return parsed_header_value(metadata.max_moves);
  }
  return {};
}

void set_field_value(RecordMetadata& metadata, ParsedHeaderField field, const ParsedHeaderValue& value) {
  const auto* control = std::get_if<TimeControl>(&value);
  const std::optional<TimeControl> as_control = control ? std::optional(*control) : std::nullopt;
  switch (field) {
    case ParsedHeaderField::TimeControl: metadata.time_control = as_control; break;
    case ParsedHeaderField::BlackTimeControl: metadata.black_time_control = as_control; break;
    case ParsedHeaderField::WhiteTimeControl: metadata.white_time_control = as_control; break;
    case ParsedHeaderField::MaxMoves: {
      const auto* moves = std::get_if<uint32_t>(&value);
      metadata.max_moves = moves ? std::optional(*moves) : std::nullopt;
      break;
    }
  }
}

bool holds_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// A key or value as the format's reader takes it.
std::string_view as_read(const ParsedHeaderDialect& dialect, std::string_view text) {
  return dialect.trims ? trim_unicode_white_space(text) : text;
}

// The field a key names in any format's header; nothing for other keys.
std::optional<ParsedHeaderField> parsed_header_field_of(std::string_view key) {
  for (const std::span<const ParsedHeaderKey> keys : {std::span<const ParsedHeaderKey>(JAPANESE_PARSED_HEADER_KEYS),
                                                      std::span<const ParsedHeaderKey>(CSA_PARSED_HEADER_KEYS)}) {
    if (const ParsedHeaderKey* found = find_parsed_header_key(keys, key)) return found->field;
  }
  return std::nullopt;
}

// The line of a field's kept text that a format writes: the first, in the format's order, of the
// attributes named like the field that `accepts`. The format's own keys come first and then the
// other formats', whose texts are written under `foreign_key`; among them the key later in byte
// order, which a text read in key order would have given the field.
template <class Accepts>
std::optional<HeaderLine> kept_text_line(const RecordMetadata& metadata, const ParsedHeaderDialect& dialect,
                                         ParsedHeaderField field, std::string_view foreign_key, Accepts accepts) {
  for (const bool own_keys : {true, false}) {
    for (const auto& [stored_key, stored_text] : std::views::reverse(metadata.attributes)) {
      const std::string_view key = as_read(dialect, stored_key);
      if (parsed_header_field_of(key) != field) continue;
      const ParsedHeaderKey* own = find_parsed_header_key(dialect.keys, key);
      if ((own != nullptr) != own_keys) continue;
      const std::string_view text = as_read(dialect, stored_text);
      if (!accepts(text)) continue;
      return HeaderLine{own != nullptr ? own->key : foreign_key, std::string(text)};
    }
  }
  return std::nullopt;
}

}  // namespace

const ParsedHeaderKey* find_parsed_header_key(std::span<const ParsedHeaderKey> keys, std::string_view key) {
  const auto found = std::ranges::find(keys, key, &ParsedHeaderKey::key);
  return found == keys.end() ? nullptr : &*found;
}

bool is_kept_header_text(const ParsedHeaderDialect& dialect, std::string_view attribute_key) {
  return parsed_header_field_of(as_read(dialect, attribute_key)).has_value();
}

void read_parsed_header_text(RecordMetadata& metadata, const ParsedHeaderDialect& dialect, const ParsedHeaderKey& key,
                             std::string_view text) {
  const ParsedHeaderValue value = dialect.read(key.field, text);
  set_field_value(metadata, key.field, value);
  for (const ParsedHeaderKey& other : dialect.keys) {
    if (other.field == key.field) metadata.attributes.erase(std::string(other.key));
  }
  if (std::holds_alternative<std::monostate>(value) ||
      dialect.own_line(key.field, value) != HeaderLine{key.key, std::string(text)}) {
    metadata.set_attribute(std::string(key.key), std::string(text));
  }
}

std::array<std::optional<HeaderLine>, PARSED_HEADER_FIELD_NB> parsed_header_lines(const RecordMetadata& metadata,
                                                                                  const ParsedHeaderDialect& dialect) {
  std::array<std::optional<HeaderLine>, PARSED_HEADER_FIELD_NB> lines;
  for (std::size_t f = 0; f < PARSED_HEADER_FIELD_NB; ++f) {
    const auto field = static_cast<ParsedHeaderField>(f);
    const ParsedHeaderValue value = field_value(metadata, field);
    if (std::holds_alternative<std::monostate>(value)) {
      const std::string_view first_key = std::ranges::find(dialect.keys, field, &ParsedHeaderKey::field)->key;
      lines[f] = kept_text_line(metadata, dialect, field, first_key, [](std::string_view) { return true; });
      continue;
    }
    HeaderLine own_line = dialect.own_line(field, value);
    // A text that would not stay on its line is no way to write a value.
    lines[f] = kept_text_line(metadata, dialect, field, own_line.key, [&](std::string_view text) {
      return !holds_line_break(text) && dialect.read(field, text) == value;
    });
    if (!lines[f]) lines[f] = std::move(own_line);
  }
  return lines;
}

}  // namespace tavlon
