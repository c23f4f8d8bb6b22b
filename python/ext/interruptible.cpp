#include "ext/interruptible.h"

#include <optional>

namespace tavlon::py {

namespace {

// Holds the lock released for its lifetime, so that work which throws (memory that cannot be
// had) hands the exception on with the lock taken again.
class ReleasedLock {
 public:
  ReleasedLock() : saved_(PyEval_SaveThread()) {}
  ~ReleasedLock() {
    if (saved_ != nullptr) PyEval_RestoreThread(saved_);
  }
  ReleasedLock(const ReleasedLock&) = delete;
  ReleasedLock& operator=(const ReleasedLock&) = delete;

  // Runs `use` with the lock held for that moment; should it throw, the lock stays held.
  template <class Use>
  void with_lock(Use&& use) {
    PyEval_RestoreThread(saved_);
    saved_ = nullptr;
    use();
    saved_ = PyEval_SaveThread();
  }

 private:
  PyThreadState* saved_;
};

}  // namespace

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
