#include "records/formats/csa/csa_header.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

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

// An optional plus sign and decimal digits that fit in 32 bits.
std::optional<uint32_t> parse_max_moves(std::string_view value) {
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty() || !std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  uint32_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return number;
}

struct HeaderTextLine {
  std::string_view key;
  // The field as messages name it.
  std::string_view name;
  std::string_view prefix;
  Key field;
};

// Standard values written unchanged, each on its own line.
constexpr std::array<HeaderTextLine, 6> TEXT_LINES{{
    {"N+", "N+", "N+", Key::BlackPlayer},
    {"N-", "N-", "N-", Key::WhitePlayer},
    {"EVENT", "$EVENT", "$EVENT:", Key::Event},
    {"SITE", "$SITE", "$SITE:", Key::Site},
    {"START_TIME", "$START_TIME", "$START_TIME:", Key::StartDate},
    {"END_TIME", "$END_TIME", "$END_TIME:", Key::EndDate},
}};

}  // namespace

std::expected<void, CsaError> append_csa_header(const RecordMetadata& metadata, std::vector<std::string>& lines) {
  // Built aside so that a refused value appends nothing; the keys let custom attributes skip
  // a line already written.
  std::vector<std::string> header;
  std::vector<std::string_view> keys;
  auto add = [&](std::string_view key, std::string line) {
    header.push_back(std::move(line));
    keys.push_back(key);
  };
  auto add_dollar = [&](std::string_view key, std::string_view value) { add(key, format_text("${}:{}", key, value)); };

  if (const auto& comment = metadata.get(Key::Comment)) add_dollar("NOTE", escape_note(*comment));
  for (const HeaderTextLine& text : TEXT_LINES) {
    const std::optional<std::string>& value = metadata.get(text.field);
    if (!value) continue;
    if (holds_line_break(*value)) return std::unexpected(line_break_in(text.name));
    add(text.key, format_text("{}{}", text.prefix, *value));
  }
  if (const auto& control = metadata.time_control) {
    // A base that is not whole minutes keeps its seconds only in the three-number form; a
    // control of nothing is written too, as 00:00+0.
    if (control->increment_seconds != 0 || control->base_seconds % 60 != 0) {
      add_dollar("TIME", control->to_spec());
    } else {
      add_dollar("TIME_LIMIT", time_limit_text(*control));
    }
  }
  if (const auto& black = metadata.black_time_control) add_dollar("TIME+", black->to_spec());
  if (const auto& white = metadata.white_time_control) add_dollar("TIME-", white->to_spec());
  if (metadata.max_moves) add_dollar("MAX_MOVES", std::to_string(*metadata.max_moves));
  if (const auto& rule = metadata.impasse_rule) {
    if (holds_line_break(*rule)) return std::unexpected(line_break_in("$JISHOGI"));
    add_dollar("JISHOGI", *rule);
  }
  const std::size_t standard_lines = keys.size();
  for (const auto& [key, value] : metadata.attributes) {
    if (std::ranges::find(keys.begin(), keys.begin() + standard_lines, key) != keys.begin() + standard_lines) continue;
    if (holds_line_break(key)) return std::unexpected(CsaError::invalid_line("a custom key holds a line break"));
    if (key.find(':') != std::string::npos) {
      return std::unexpected(CsaError::invalid_line(format_text("custom key {} holds a colon", key)));
    }
    if (holds_line_break(value)) return std::unexpected(line_break_in("$" + key));
    add_dollar(key, value);
  }
  std::ranges::move(header, std::back_inserter(lines));
  return {};
}

void read_csa_header_line(std::string_view statement, RecordMetadata& metadata) {
  const std::size_t colon = statement.find(':');
  if (colon == std::string_view::npos) return;
  const std::string_view key = trim_unicode_white_space(statement.substr(0, colon));
  const std::string value(trim_unicode_white_space(statement.substr(colon + 1)));
  if (key == "EVENT") {
    metadata.set(Key::Event, value);
  } else if (key == "SITE") {
    metadata.set(Key::Site, value);
  } else if (key == "START_TIME") {
    metadata.set(Key::StartDate, value);
  } else if (key == "END_TIME") {
    metadata.set(Key::EndDate, value);
  } else if (key == "NOTE") {
    metadata.append_comment(unescape_note(value));
  } else if (key == "TIME" || key == "TIME_LIMIT") {
    metadata.time_control = parse_csa_time_limit(value);
  } else if (key == "TIME+") {
    metadata.black_time_control = parse_csa_time_limit(value);
  } else if (key == "TIME-") {
    metadata.white_time_control = parse_csa_time_limit(value);
  } else if (key == "MAX_MOVES") {
    metadata.max_moves = parse_max_moves(value);
  } else if (key == "JISHOGI") {
    metadata.impasse_rule = value;
  } else {
    metadata.set_attribute(std::string(key), value);
  }
}

}  // namespace tavlon
