#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

namespace tavlon {

// A score as engines print it: centipawns, or a mate score at 32001 and beyond.
struct EngineEval {
  int16_t value = 0;
  // Exactly when |value| >= 32001; from_score keeps the two in agreement.
  bool mate = false;

  // Clamps to the 16-bit range, then sets the mate flag from the clamped value.
  static EngineEval from_score(int64_t score);

  friend bool operator==(const EngineEval&, const EngineEval&) = default;
};

inline constexpr int16_t MATE_SCORE_THRESHOLD = 32001;

using EngineExtraValue = std::variant<std::string, int64_t, double, bool>;

// An engine's annotation of a move. wall_time_ms and latency_delta_ms live in the extras.
struct EngineInfo {
  std::optional<uint64_t> nodes;
  std::unordered_map<std::string, EngineExtraValue> extras;
  std::optional<uint16_t> depth;
  std::optional<uint16_t> seldepth;
  std::optional<EngineEval> eval;

  // No field set and no extras: such an info is never stored on a node.
  bool is_empty() const { return !nodes && extras.empty() && !depth && !seldepth && !eval; }

  friend bool operator==(const EngineInfo&, const EngineInfo&) = default;
};

}  // namespace tavlon
