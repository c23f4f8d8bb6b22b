#pragma once

#include "binding/error.h"

#include <Python.h>

#include <atomic>

namespace tavlon::py {

// A process-wide object made once on first use and kept for the life of the process. Making it
// may run Python code, which can switch threads, so no lock is held meanwhile: two threads may
// both make it, and the first to finish wins.
class ObjectCell {
 public:
  template <class Make>
  Result<PyObject*> get_or_init(Make make) {
    if (PyObject* existing = value_.load(std::memory_order_acquire)) return existing;
    Result<Ref> made = make();
    if (!made) return std::unexpected(std::move(made.error()));
    PyObject* expected = nullptr;
    if (value_.compare_exchange_strong(expected, made->get(), std::memory_order_acq_rel)) return made->release();
    return expected;
  }

 private:
  std::atomic<PyObject*> value_{nullptr};
};

}  // namespace tavlon::py
