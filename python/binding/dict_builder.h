#pragma once

#include "binding/convert.h"
#include "binding/error.h"

#include <Python.h>

#include <utility>

namespace tavlon::py {

// A new dict filled item by item in insertion order. The first failure sticks: later items are
// skipped and finish() returns it.
class DictBuilder {
 public:
  DictBuilder() : dict_(checked(PyDict_New())) {}

  template <class T>
  DictBuilder& set(const char* key, T&& value) {
    if (dict_) put(key, to_python(std::forward<T>(value)));
    return *this;
  }

  // An object already made (or the failure of making it).
  DictBuilder& set(const char* key, Result<Ref> object) {
    if (dict_) put(key, std::move(object));
    return *this;
  }

  Result<Ref> finish() { return std::move(dict_); }

 private:
  void put(const char* key, Result<Ref> value) {
    if (!value) {
      dict_ = std::unexpected(std::move(value.error()));
    } else if (PyDict_SetItemString(dict_->get(), key, value->get()) < 0) {
      dict_ = fail_fetched();
    }
  }

  Result<Ref> dict_;
};

}  // namespace tavlon::py
