#include "ext/mate_search.h"

#include "binding/class_def.h"
#include "classes/board/board.h"
#include "classes/move.h"
#include "ext/interruptible.h"
#include "mate/dfpn.h"
#include "mate/mate_in.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace tavlon::py {
namespace {

const char* status_text(MateStatus status) {
  switch (status) {
    case MateStatus::Mate: return "mate";
    case MateStatus::NoMate: return "nomate";
    case MateStatus::Unknown: break;
  }
  return "unknown";
}

std::optional<std::string> reason_text(MateStopReason reason) {
  switch (reason) {
    case MateStopReason::None: return std::nullopt;
    case MateStopReason::Nodes: return "nodes";
    case MateStopReason::Time: return "time";
    case MateStopReason::Memory: return "memory";
    case MateStopReason::MaxPly: return "max_ply";
    case MateStopReason::Stopped: break;
  }
  return "stopped";
}

Result<MateSearcher> make_searcher(SearchedBoard board, std::optional<uint64_t> nodes, std::optional<uint64_t> time_ms,
                                   std::optional<std::size_t> memory_mb, std::optional<uint64_t> max_ply) {
  if (memory_mb == 0) return fail(PyExc_ValueError, "memory_mb must be at least 1");
  // A ply bound beyond the deepest line searched bounds nothing.
  const std::optional<uint32_t> ply_bound =
      max_ply.transform([](uint64_t plies) { return static_cast<uint32_t>(std::min<uint64_t>(plies, MATE_PLY_CAP)); });
  return MateSearcher{board.board.position,
                      MateLimits{nodes, time_ms, memory_mb.value_or(MateLimits{}.memory_mb), ply_bound, nullptr, {}}};
}

// (status, reason, moves, nodes, time_ms, short_mate_settled). The flag is cleared once the
// search has ended, so a stop never carries over to the next run.
Result<Ref> run(const MateSearcher& searcher) {
  const Position& position = searcher.position;
  MateLimits limits = searcher.limits;
  limits.stop = searcher.stop.get();
  MateAnswer answer;
  Result<void> ran = run_interruptible(*searcher.stop, [&](const std::function<void()>& tick) {
    limits.tick = tick;
    answer = solve_mate(position, limits);
  });
  searcher.stop->store(false, std::memory_order_relaxed);
  if (!ran) return std::unexpected(std::move(ran.error()));
  return to_python(std::tuple{std::string(status_text(answer.status)), reason_text(answer.reason),
                              answer.moves, answer.nodes, answer.time_ms, answer.short_mate_settled});
}

void stop(const MateSearcher& searcher) { searcher.stop->store(true, std::memory_order_relaxed); }

}  // namespace

Result<FromPython<SearchedBoard>::Holder> FromPython<SearchedBoard>::convert(PyObject* object) {
  Result<ClassObject<PyBoard>*> instance = downcast<PyBoard>(object);
  if (!instance) return std::unexpected(std::move(instance.error()));
  if (!check_owner(*instance)) {
    return fail(PyExc_RuntimeError,
                "the board belongs to another thread: make the search on the board's thread "
                "(tavlon.mate.MateSearch(board)), then run() it on any thread");
  }
  return SharedBorrow<PyBoard>::take(*instance);
}

// ("mate", move), ("nomate", None) or ("limit", None).
Result<Ref> mate_in(SearchedBoard board, uint64_t plies, std::optional<uint64_t> nodes) {
  // The search reserves a move list per ply before it starts.
  if (plies > MATE_PLY_CAP) return fail(PyExc_ValueError, "plies must be at most " + std::to_string(MATE_PLY_CAP));
  Position position = board.board.position;
  std::atomic<bool> halt{false};
  MateInSearch::Outcome outcome = MateInSearch::Outcome::NoMate;
  Move32 move;
  Result<void> ran = run_interruptible(halt, [&](const std::function<void()>& tick) {
    MateInSearch search(position, nodes, &halt, nullptr, tick);
    outcome = search.first_move(static_cast<uint32_t>(plies), move);
  });
  if (!ran) return std::unexpected(std::move(ran.error()));
  switch (outcome) {
    case MateInSearch::Outcome::Mate: return to_python(std::tuple{std::string("mate"), std::optional<Move32>(move)});
    case MateInSearch::Outcome::NoMate: return to_python(std::tuple{std::string("nomate"), std::optional<Move32>()});
    case MateInSearch::Outcome::Limit: break;
  }
  return to_python(std::tuple{std::string("limit"), std::optional<Move32>()});
}

ClassRecord& PyClass<MateSearcher>::record() {
  static ClassRecord record(
      ClassDef<MateSearcher>()
          .constructor<"MateSearcher(board, nodes=None, time_ms=None, memory_mb=256, max_ply=None)", &make_searcher>()
          .method<"run($self)", &run>()
          .method<"stop($self)", &stop>()
          .spec());
  return record;
}

}  // namespace tavlon::py
