#include "ext/interruptible.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace tavlon::py {

Result<void> run_interruptible(std::atomic<bool>& stop, const std::function<void()>& work) {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::thread worker([&] {
    work();
    const std::lock_guard lock(mutex);
    done = true;
    finished.notify_one();
  });
  std::optional<Error> interrupted;
  while (true) {
    bool ended = false;
    Py_BEGIN_ALLOW_THREADS
    std::unique_lock lock(mutex);
    ended = finished.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; });
    Py_END_ALLOW_THREADS
    if (ended) break;
    if (!interrupted && PyErr_CheckSignals() != 0) {
      interrupted.emplace(Error::fetch());
      stop.store(true, std::memory_order_relaxed);
    }
  }
  worker.join();
  if (interrupted) return std::unexpected(std::move(*interrupted));
  return {};
}

}  // namespace tavlon::py
