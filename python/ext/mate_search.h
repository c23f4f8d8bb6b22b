#pragma once

#include "binding/class_table.h"
#include "binding/error.h"
#include "board/position/position.h"
#include "mate/mate_limits.h"

#include <atomic>
#include <memory>

namespace tavlon::py {

// The native side of tavlon.mate.MateSearch: the position (copied with its game when the search
// is made, so that any thread may run it), the limits, and the stop flag, which stop() sets from
// any thread while run() searches without the interpreter lock.
struct MateSearcher {
  Position position;
  MateLimits limits;
  std::unique_ptr<std::atomic<bool>> stop = std::make_unique<std::atomic<bool>>(false);
};

template <>
struct PyClass<MateSearcher> {
  static constexpr const char* name = "MateSearcher";
  static constexpr bool read_only = true;
  static ClassRecord& record();
};

// The module function mate_in(board, plies, nodes=None).
struct PyBoard;
Result<Ref> mate_in(const PyBoard& board, uint32_t plies, std::optional<uint64_t> nodes);

}  // namespace tavlon::py
