#pragma once

#include <Python.h>

namespace tavlon::py {

// Holds the interpreter lock released for its lifetime, so that work which throws (memory that
// cannot be had) hands the exception on with the lock taken again.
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

}  // namespace tavlon::py
