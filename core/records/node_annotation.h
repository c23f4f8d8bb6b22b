#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/engine_info.h"

namespace tavlon {

// The time a move took: whole seconds and nanoseconds below one second. Every producer sets
// whole milliseconds.
struct ElapsedTime {
  uint64_t seconds = 0;
  uint32_t nanoseconds = 0;

  static ElapsedTime from_milliseconds(uint64_t milliseconds) {
    return {milliseconds / 1000, static_cast<uint32_t>(milliseconds % 1000 * 1'000'000)};
  }
  // seconds × 1000 plus the whole milliseconds of the nanoseconds; nothing when that does not
  // fit in 64 bits.
  std::optional<uint64_t> milliseconds() const;

  friend bool operator==(const ElapsedTime&, const ElapsedTime&) = default;
};

// What a node may carry, each part optional and independent.
struct NodeAnnotation {
  // Never an empty info: set it through set_engine_info.
  std::optional<EngineInfo> engine_info;
  // Several comment lines joined with "\n"; the root's comment is the record's initial comment.
  std::optional<std::string> comment;
  std::optional<ElapsedTime> time;

  // Stores the info, or nothing when it holds no field and no extras.
  void set_engine_info(std::optional<EngineInfo> info);

  friend bool operator==(const NodeAnnotation&, const NodeAnnotation&) = default;
};

// Absent becomes the line; present gets "\n" and the line, even an empty one.
void append_comment_line(std::optional<std::string>& comment, std::string_view line);

}  // namespace tavlon
