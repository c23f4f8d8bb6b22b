#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "records/time_control.h"

namespace tavlon {

// The ten standard header values, in the order of their map.
enum class RecordMetadataKey : uint8_t {
  Event, Site, BlackPlayer, WhitePlayer, GameName, GameType, StartDate, EndDate, UpdatedDate, Comment,
};

inline constexpr std::size_t RECORD_METADATA_KEY_NB = 10;

// The member name: "EVENT", "BLACK_PLAYER", ...
std::string_view member_name(RecordMetadataKey key);

// A game's header values. A new value has every field absent and no attributes.
struct RecordMetadata {
  std::optional<std::string> impasse_rule;
  std::optional<TimeControl> time_control;
  std::optional<TimeControl> black_time_control;
  std::optional<TimeControl> white_time_control;
  std::optional<uint32_t> max_moves;
  // One slot per RecordMetadataKey, in key order; absent has no value, the empty text is one.
  std::array<std::optional<std::string>, RECORD_METADATA_KEY_NB> standard;
  // Every other header value, ordered by the bytes of the UTF-8 keys.
  std::map<std::string, std::string> attributes;

  const std::optional<std::string>& get(RecordMetadataKey key) const {
    return standard[static_cast<std::size_t>(key)];
  }
  void set(RecordMetadataKey key, std::optional<std::string> value) {
    standard[static_cast<std::size_t>(key)] = std::move(value);
  }
  // Inserts or replaces a custom attribute.
  void set_attribute(std::string key, std::string value) {
    attributes.insert_or_assign(std::move(key), std::move(value));
  }
  // Appends to COMMENT: absent becomes the text, non-empty text gets "\n" and the text, the
  // empty text gets the text alone; an empty text changes nothing.
  void append_comment(std::string_view text);

  friend bool operator==(const RecordMetadata&, const RecordMetadata&) = default;
};

}  // namespace tavlon
