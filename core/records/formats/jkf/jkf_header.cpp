#include "records/formats/jkf/jkf_header.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include "records/time_control.h"

namespace tavlon {

namespace {

using Key = RecordMetadataKey;

struct StandardKey {
  std::string_view name;
  Key field;
};
constexpr std::array<StandardKey, 7> STANDARD_KEYS{{
    {"先手", Key::BlackPlayer},
    {"後手", Key::WhitePlayer},
    {"棋戦", Key::Event},
    {"場所", Key::Site},
    {"開始日時", Key::StartDate},
    {"終了日時", Key::EndDate},
    {"備考", Key::Comment},
}};

constexpr std::string_view TIME_CONTROL = "持ち時間";
constexpr std::string_view BLACK_TIME_CONTROL = "先手持ち時間";
constexpr std::string_view WHITE_TIME_CONTROL = "後手持ち時間";
constexpr std::string_view MAX_MOVES = "最大手数";
constexpr std::string_view IMPASSE_RULE = "持将棋";

std::optional<std::string> text_of(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

// A non-negative JSON integer below 2^32, or a text of ASCII digits after an optional "+".
std::optional<uint32_t> max_moves_of(const Json& value) {
  if (value.is_number_unsigned()) {
    const uint64_t number = value.get<uint64_t>();
    if (number > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return static_cast<uint32_t>(number);
  }
  if (!value.is_string()) return std::nullopt;
  std::string_view text = value.get_ref<const std::string&>();
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  uint32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

std::optional<std::string> attribute_text(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  // Parsed text is valid UTF-8, so printing it back cannot fail.
  return value.dump();
}

}  // namespace

Json jkf_header_to_json(const RecordMetadata& metadata) {
  Json header = Json::object();
  for (const StandardKey& key : STANDARD_KEYS) {
    if (const auto& value = metadata.get(key.field)) header[std::string(key.name)] = *value;
  }
  if (const auto& control = metadata.time_control) header[std::string(TIME_CONTROL)] = japanese_time_limit_text(*control);
  if (const auto& black = metadata.black_time_control) header[std::string(BLACK_TIME_CONTROL)] = black->to_spec();
  if (const auto& white = metadata.white_time_control) header[std::string(WHITE_TIME_CONTROL)] = white->to_spec();
  // A text, as every header value of the format's schema.
  if (metadata.max_moves) header[std::string(MAX_MOVES)] = std::to_string(*metadata.max_moves);
  if (const auto& rule = metadata.impasse_rule) header[std::string(IMPASSE_RULE)] = *rule;
  for (const auto& [key, value] : metadata.attributes) {
    if (!header.contains(key)) header[key] = value;
  }
  return header;
}

RecordMetadata jkf_header_from_json(const Json& header) {
  RecordMetadata metadata;
  for (const auto& [key, value] : header.items()) {
    const auto standard = std::ranges::find(STANDARD_KEYS, key, &StandardKey::name);
    if (standard != STANDARD_KEYS.end()) {
      metadata.set(standard->field, text_of(value));
    } else if (key == TIME_CONTROL) {
      if (value.is_string()) metadata.time_control = parse_japanese_time_limit(value.get_ref<const std::string&>());
    } else if (key == BLACK_TIME_CONTROL) {
      if (value.is_string()) metadata.black_time_control = TimeControl::from_spec(value.get_ref<const std::string&>());
    } else if (key == WHITE_TIME_CONTROL) {
      if (value.is_string()) metadata.white_time_control = TimeControl::from_spec(value.get_ref<const std::string&>());
    } else if (key == MAX_MOVES) {
      metadata.max_moves = max_moves_of(value);
    } else if (key == IMPASSE_RULE) {
      metadata.impasse_rule = text_of(value);
    } else if (auto text = attribute_text(value)) {
      metadata.set_attribute(key, std::move(*text));
    }
  }
  return metadata;
}

}  // namespace tavlon
