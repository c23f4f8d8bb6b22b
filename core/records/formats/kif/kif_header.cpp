#include "records/formats/kif/kif_header.h"

#include <array>
#include <charconv>
#include <utility>

#include "records/formats/comment_lines.h"
#include "records/formats/kif/kif_text.h"
#include "records/time_control.h"
#include "text/unicode.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

// Standard values and the header words that write them, in the order they are written. The
// players come last, after the time and rule lines.
constexpr std::array<std::pair<RecordMetadataKey, std::string_view>, 4> LEADING_KEYS{{
    {RecordMetadataKey::Event, "棋戦"},
    {RecordMetadataKey::Site, "場所"},
    {RecordMetadataKey::StartDate, "開始日時"},
    {RecordMetadataKey::EndDate, "終了日時"},
}};
constexpr std::array<std::pair<RecordMetadataKey, std::string_view>, 2> PLAYER_KEYS{{
    {RecordMetadataKey::BlackPlayer, "先手"},
    {RecordMetadataKey::WhitePlayer, "後手"},
}};

// Header words the writer prints from fields of their own; custom attributes by these names are
// not written again.
constexpr std::array<std::string_view, 12> RESERVED_KEYS{
    "棋戦", "場所", "先手", "後手", "開始日時", "終了日時", "持ち時間", "最大手数", "持将棋", "手合割",
    "先手持ち時間", "後手持ち時間",
};

bool is_reserved(std::string_view key) {
  for (const std::string_view reserved : RESERVED_KEYS) {
    if (reserved == key) return true;
  }
  return false;
}

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// An unsigned 32-bit decimal of ASCII digits with an optional leading "+".
std::optional<uint32_t> parse_u32(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> kif_header_problem(const RecordMetadata& metadata) {
  for (std::size_t k = 0; k < RECORD_METADATA_KEY_NB; ++k) {
    const auto key = static_cast<RecordMetadataKey>(k);
    if (key != RecordMetadataKey::Comment && metadata.get(key) && has_line_break(*metadata.get(key))) {
      return format_text("header value {} holds a line break", member_name(key));
    }
  }
  if (metadata.impasse_rule && has_line_break(*metadata.impasse_rule)) {
    return std::string("header value 持将棋 holds a line break");
  }
  for (const auto& [key, value] : metadata.attributes) {
    if (is_reserved(key)) continue;
    if (has_line_break(key) || key.find(':') != std::string::npos || key.find(FULLWIDTH_COLON) != std::string::npos) {
      return format_text("header key \"{}\" holds a line break or a colon", key);
    }
    if (has_line_break(value)) return format_text("header value {} holds a line break", key);
  }
  return std::nullopt;
}

void write_kif_header(std::vector<std::string>& lines, const RecordMetadata& metadata) {
  const auto write = [&](std::string_view word, std::string_view value) {
    lines.push_back(format_text("{}：{}", word, value));
  };
  for (const auto& [key, word] : LEADING_KEYS) {
    if (const auto& value = metadata.get(key)) write(word, *value);
  }
  if (const auto& tc = metadata.time_control) write("持ち時間", japanese_time_limit_text(*tc));
  if (metadata.black_time_control) write("先手持ち時間", metadata.black_time_control->to_spec());
  if (metadata.white_time_control) write("後手持ち時間", metadata.white_time_control->to_spec());
  if (metadata.max_moves) write("最大手数", std::to_string(*metadata.max_moves));
  if (metadata.impasse_rule) write("持将棋", *metadata.impasse_rule);
  if (const auto& value = metadata.get(RecordMetadataKey::Comment)) {
    for_each_comment_line(*value, [&](std::string_view line) { write("備考", line); });
  }
  for (const auto& [key, word] : PLAYER_KEYS) {
    if (const auto& value = metadata.get(key)) write(word, *value);
  }
  for (const auto& [key, value] : metadata.attributes) {
    if (!is_reserved(key)) write(key, value);
  }
}

void parse_kif_header_line(RecordMetadata& metadata, std::string_view line) {
  line = trim_unicode_white_space(line);
  std::size_t at = line.find(FULLWIDTH_COLON);
  std::size_t separator = FULLWIDTH_COLON.size();
  if (at == std::string_view::npos) {
    at = line.find(':');
    separator = 1;
  }
  if (at == std::string_view::npos) return;
  const std::string_view key = trim_unicode_white_space(line.substr(0, at));
  const std::string value(trim_unicode_white_space(line.substr(at + separator)));
  const auto set = [&](RecordMetadataKey k) { metadata.set(k, value); };
  if (key == "先手" || key == "下手") {
    set(RecordMetadataKey::BlackPlayer);
  } else if (key == "後手" || key == "上手") {
    set(RecordMetadataKey::WhitePlayer);
  } else if (key == "棋戦") {
    set(RecordMetadataKey::Event);
  } else if (key == "場所") {
    set(RecordMetadataKey::Site);
  } else if (key == "開始日時" || key == "開始日") {
    set(RecordMetadataKey::StartDate);
  } else if (key == "終了日時" || key == "終了日") {
    set(RecordMetadataKey::EndDate);
  } else if (key == "備考") {
    metadata.append_comment(value);
  } else if (key == "持将棋") {
    metadata.impasse_rule = value;
  } else if (key == "持ち時間") {
    metadata.time_control = parse_japanese_time_limit(value);
  } else if (key == "最大手数") {
    metadata.max_moves = parse_u32(value);
  } else if (key == "先手持ち時間") {
    metadata.black_time_control = TimeControl::from_spec(value);
  } else if (key == "後手持ち時間") {
    metadata.white_time_control = TimeControl::from_spec(value);
  } else {
    metadata.set_attribute(std::string(key), value);
  }
}

}  // namespace tavlon
