#pragma once

#include "binding/class_table.h"
#include "binding/convert.h"
#include "binding/error.h"
#include "classes/board/board.h"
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

// A board the mate search reads. Any thread may run a search, but only the board's own may read
// the board: elsewhere it is refused with a RuntimeError that says so, where `_tavlon`'s own
// members raise their thread error, which ordinary handlers do not catch.
struct SearchedBoard {
  const PyBoard& board;
};

template <>
struct FromPython<SearchedBoard> {
  using Holder = SharedBorrow<PyBoard>;
  static Result<Holder> convert(PyObject* object);
  static SearchedBoard get(const Holder& holder) { return {holder.value()}; }
};

// The module function mate_in(board, plies, nodes=None).
Result<Ref> mate_in(SearchedBoard board, uint64_t plies, std::optional<uint64_t> nodes);

}  // namespace tavlon::py
