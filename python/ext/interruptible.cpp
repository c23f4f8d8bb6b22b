#include "ext/interruptible.h"

#include "ext/released_lock.h"

#include <optional>

namespace tavlon::py {

Result<void> run_interruptible(std::atomic<bool>& stop,
                               const std::function<void(const std::function<void()>& tick)>& work) {
  std::optional<Error> interrupted;
  {
    ReleasedLock released;
    // Signal handlers run only on the main thread: elsewhere the check is a quick no.
    const std::function<void()> tick = [&] {
      released.with_lock([&] {
        if (!interrupted && PyErr_CheckSignals() != 0) {
          interrupted.emplace(Error::fetch());
          stop.store(true, std::memory_order_relaxed);
        }
      });
    };
    work(tick);
  }
  if (interrupted) return std::unexpected(std::move(*interrupted));
  return {};
}

}  // namespace tavlon::py
