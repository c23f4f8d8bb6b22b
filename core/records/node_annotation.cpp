/*
 * Converts a move's time with an overflow test and applies the rules for storing engine info and
 * joining comments.
 */
#include "records/node_annotation.h"

#include <limits>

namespace tavlon {

std::optional<uint64_t> ElapsedTime::milliseconds() const {
  constexpr uint64_t MAX = std::numeric_limits<uint64_t>::max();
  const uint64_t fraction = nanoseconds / 1'000'000;
  // Testing against MAX before multiplying ensures that seconds * 1000 + fraction cannot wrap.
  if (seconds > (MAX - fraction) / 1000) return std::nullopt;
  return seconds * 1000 + fraction;
}

void NodeAnnotation::set_engine_info(std::optional<EngineInfo> info) {
  if (info && info->is_empty()) info.reset();
  engine_info = std::move(info);
}

void append_comment_line(std::optional<std::string>& comment, std::string_view line) {
  if (!comment) {
    comment.emplace(line);
    return;
  }
  *comment += '\n';
  *comment += line;
}

}  // namespace tavlon
