#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "types/moves.h"

namespace tavlon {

// The bounds of one mate search. A stop flag, when given, is read while the search runs: another
// thread may set it at any time and the search ends within a few hundred nodes.
struct MateLimits {
  std::optional<uint64_t> nodes;
  std::optional<uint64_t> time_ms;
  std::size_t memory_mb = 256;
  // Plies from the searched position, not the game's move number.
  std::optional<uint32_t> max_ply;
  const std::atomic<bool>* stop = nullptr;
  // Called on the searching thread every few milliseconds while the search runs (it may set the
  // stop flag): the caller's chance to notice what only its own thread can, such as a signal.
  std::function<void()> tick;
};

// When a search's tick comes due.
class TickClock {
 public:
  static constexpr std::chrono::milliseconds INTERVAL{10};

  explicit TickClock(std::chrono::steady_clock::time_point start) : last_(start) {}
  void maybe_tick(const std::function<void()>& tick, std::chrono::steady_clock::time_point now) {
    if (tick && now - last_ >= INTERVAL) {
      last_ = now;
      tick();
    }
  }

 private:
  std::chrono::steady_clock::time_point last_;
};

// When a search started at `start` must end, or never: a bound beyond what the clock can count
// from `start` is no bound, not one that wraps round to the past.
inline std::optional<std::chrono::steady_clock::time_point> search_deadline(
    const MateLimits& limits, std::chrono::steady_clock::time_point start) {
  if (!limits.time_ms) return std::nullopt;
  const auto room =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::time_point::max() - start);
  if (*limits.time_ms >= static_cast<uint64_t>(room.count())) return std::nullopt;
  return start + std::chrono::milliseconds(*limits.time_ms);
}

// The deepest line a mate search plays, whatever bound it is given: far beyond any mate a search
// can settle, and what keeps the storage it reserves per ply bounded.
inline constexpr uint32_t MATE_PLY_CAP = 4000;

enum class MateStatus : uint8_t { Mate, NoMate, Unknown };
// Why a search ended without an answer; None with an answer.
enum class MateStopReason : uint8_t { None, Nodes, Time, Memory, MaxPly, Stopped };

struct MateAnswer {
  MateStatus status = MateStatus::Unknown;
  MateStopReason reason = MateStopReason::None;
  // For a mate: the attacker's and the defender's moves alternating, ending in mate.
  std::vector<Move32> moves;
  // Whether the search settled if a mate of at most 7 plies (and of the ply bound) exists: then
  // such a mate is the line at exactly its length. True for NoMate, false for Unknown, and false
  // for a Mate whose exact search a limit cut.
  bool short_mate_settled = false;
  uint64_t nodes = 0;
  uint64_t time_ms = 0;
};

}  // namespace tavlon
