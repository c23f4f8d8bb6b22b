#include "records/formats/csa/csa_header.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <utility>

#include "records/formats/header_fields.h"
#include "records/formats/parsed_header_fields.h"
#include "text/unicode.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

using Key = RecordMetadataKey;

// A backslash is doubled and a line feed becomes backslash-n, so the comment stays on one line.
std::string escape_note(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '\n') {
      escaped += "\\n";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// Any other escape, and a backslash ending the value, stays as written.
std::string unescape_note(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == 'n')) {
      plain += text[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      plain += text[i];
    }
  }
  return plain;
}

bool holds_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

CsaError line_break_in(std::string_view field) {
  return CsaError::invalid_line(format_text("{} value holds a line break", field));
}

// hh:mm+byoyomi; seconds below a whole minute have no place in this form.
std::string time_limit_text(const TimeControl& control) {
  return format_text("{:02}:{:02}+{}", control.base_seconds / 3600, control.base_seconds % 3600 / 60,
                     control.byoyomi_seconds);
}

struct HeaderTextLine {
  // The field as messages name it.
  std::string_view name;
  std::string_view prefix;
  Key field;
};

// Standard values, each on its own line.
constexpr std::array<HeaderTextLine, 6> TEXT_LINES{{
    {"N+", "N+", Key::BlackPlayer},
    {"N-", "N-", Key::WhitePlayer},
    {"$EVENT", "$EVENT:", Key::Event},
    {"$SITE", "$SITE:", Key::Site},
    {"$START_TIME", "$START_TIME:", Key::StartDate},
    {"$END_TIME", "$END_TIME:", Key::EndDate},
}};

ParsedHeaderValue read_csa_parsed_text(ParsedHeaderField field, std::string_view text) {
  if (field == ParsedHeaderField::MaxMoves) return parsed_header_value(parse_header_max_moves(text));
  return parsed_header_value(parse_csa_time_limit(text));
}

HeaderLine csa_parsed_line(ParsedHeaderField field, const ParsedHeaderValue& value) {
  if (const auto* moves = std::get_if<uint32_t>(&value)) return {"MAX_MOVES", std::to_string(*moves)};
  const auto& control = std::get<TimeControl>(value);
  if (field == ParsedHeaderField::BlackTimeControl) return {"TIME+", control.to_spec()};
  if (field == ParsedHeaderField::WhiteTimeControl) return {"TIME-", control.to_spec()};
  // A base that is not whole minutes keeps its seconds only in the three-number form; a control
  // of nothing is written too, as 00:00+0.
  if (control.increment_seconds != 0 || control.base_seconds % 60 != 0) return {"TIME", control.to_spec()};
  return {"TIME_LIMIT", time_limit_text(control)};
}

const ParsedHeaderDialect CSA_PARSED_HEADER_DIALECT{CSA_PARSED_HEADER_KEYS, true, read_csa_parsed_text, csa_parsed_line};

// Reads a value under its key as the reader reads a header line: both trimmed, a key the
// format names into its field, any other kept as a custom attribute.
void read_csa_header_value(RecordMetadata& metadata, std::string_view key, std::string_view text) {
  key = trim_unicode_white_space(key);
  std::string value(trim_unicode_white_space(text));
  if (key == "EVENT") {
    metadata.set(Key::Event, std::move(value));
  } else if (key == "SITE") {
    metadata.set(Key::Site, std::move(value));
  } else if (key == "START_TIME") {
    metadata.set(Key::StartDate, std::move(value));
  } else if (key == "END_TIME") {
    metadata.set(Key::EndDate, std::move(value));
  } else if (key == "NOTE") {
    metadata.append_comment(unescape_note(value));
  } else if (const ParsedHeaderKey* parsed = find_parsed_header_key(CSA_PARSED_HEADER_KEYS, key)) {
    read_parsed_header_text(metadata, CSA_PARSED_HEADER_DIALECT, *parsed, value);
  } else if (key == "JISHOGI") {
    metadata.impasse_rule = std::move(value);
  } else {
    metadata.set_attribute(std::string(key), std::move(value));
  }
}

}  // namespace

std::expected<void, CsaError> append_csa_header(const RecordMetadata& metadata, std::vector<std::string>& lines) {
  // The custom attributes as the reader would read their lines: those read into fields fill
  // the fields the record lacks (fill_absent_fields), and every line written reads back as it is.
  // A parsed field's line is its kept text where that reads as its value (parsed_header_lines).
  RecordMetadata read;
  for (const auto& [key, value] : metadata.attributes) {
    // The texts kept for parsed fields are left to their lines.
    if (!is_kept_header_text(CSA_PARSED_HEADER_DIALECT, key)) read_csa_header_value(read, key, value);
  }
  RecordMetadata header = metadata;
  header.attributes = std::move(read.attributes);
  fill_absent_fields(header, std::move(read));

  // Built aside so that a refused value appends nothing.
  std::vector<std::string> added;
  // The reader trims a value.
  auto add = [&](std::string_view prefix, std::string_view value) {
    added.push_back(format_text("{}{}", prefix, trim_unicode_white_space(value)));
  };
  auto add_dollar = [&](std::string_view key, std::string_view value) {
    added.push_back(format_text("${}:{}", key, trim_unicode_white_space(value)));
  };

  if (const auto& comment = header.get(Key::Comment)) {
    const std::string note = escape_note(*comment);
    // An empty note reads as no comment.
    if (!trim_unicode_white_space(note).empty()) add_dollar("NOTE", note);
  }
  for (const HeaderTextLine& text : TEXT_LINES) {
    const std::optional<std::string>& value = header.get(text.field);
    if (!value) continue;
    if (holds_line_break(*value)) return std::unexpected(line_break_in(text.name));
    add(text.prefix, *value);
  }
  for (const std::optional<HeaderLine>& line : parsed_header_lines(metadata, CSA_PARSED_HEADER_DIALECT)) {
    if (!line) continue;
    if (holds_line_break(line->text)) return std::unexpected(line_break_in(format_text("${}", line->key)));
    add_dollar(line->key, line->text);
  }
  if (const auto& rule = header.impasse_rule) {
    if (holds_line_break(*rule)) return std::unexpected(line_break_in("$JISHOGI"));
    add_dollar("JISHOGI", *rule);
  }
  for (const auto& [key, value] : metadata.attributes) {
    if (holds_line_break(key)) return std::unexpected(CsaError::invalid_line("a custom key holds a line break"));
    if (key.find(':') != std::string::npos) {
      return std::unexpected(CsaError::invalid_line(format_text("custom key {} holds a colon", key)));
    }
    // Only a custom line writes the value as it is.
    if (header.attributes.contains(std::string(trim_unicode_white_space(key))) && holds_line_break(value)) {
      return std::unexpected(line_break_in("$" + key));
    }
  }
  for (const auto& [key, value] : header.attributes) add_dollar(key, value);
  std::ranges::move(added, std::back_inserter(lines));
  return {};
}

void read_csa_header_line(std::string_view statement, RecordMetadata& metadata) {
  const std::size_t colon = statement.find(':');
  if (colon == std::string_view::npos) return;
  read_csa_header_value(metadata, statement.substr(0, colon), statement.substr(colon + 1));
}

}  // namespace tavlon
