/*
 * Summarises how a record's main line ends, reading the terminal's details from its last node.
 */
#include "records/result_info.h"

#include <utility>

namespace tavlon {

std::optional<uint32_t> time_in_milliseconds(const std::optional<ElapsedTime>& time) {
  if (!time) return std::nullopt;
  const std::optional<uint64_t> milliseconds = time->milliseconds();
  // 4294967295 still fits; 4294967296 gives nothing rather than a clamped or wrapped time.
  if (!milliseconds || !std::in_range<uint32_t>(*milliseconds)) return std::nullopt;
  return static_cast<uint32_t>(*milliseconds);
}

GameResultInfo record_result_info(const Record& record) {
  GameResultInfo info;
  info.result = record.result();
  info.ply_count = record.move_count();
  const RecordNode& last = record.node(record.main_line_last());
  // When the line ends in an ordinary move, only the result and count are filled.
  if (const SpecialMove* special = last.special()) {
    info.reason = special->raw;
    info.end_time_ms = time_in_milliseconds(last.time());
    info.end_comment = last.comment();
  }
  return info;
}

}  // namespace tavlon
