#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "records/record.h"
#include "types/game_result.h"

namespace tavlon {

// How a record's main line ends: the terminal's result, raw text, time and comment, and the
// number of moves before it.
struct GameResultInfo {
  GameResult result = GameResult::Invalid;
  uint64_t ply_count = 0;
  std::optional<std::string> reason;
  // Whole milliseconds; absent when the terminal has no time or it does not fit in 32 bits.
  std::optional<uint32_t> end_time_ms;
  std::optional<std::string> end_comment;

  friend bool operator==(const GameResultInfo&, const GameResultInfo&) = default;
};

// The time in whole milliseconds when it fits in 32 bits, as every Python-facing time is shown.
std::optional<uint32_t> time_in_milliseconds(const std::optional<ElapsedTime>& time);

GameResultInfo record_result_info(const Record& record);

}  // namespace tavlon
