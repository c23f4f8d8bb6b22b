/*
 * Ties one Python reference to the lifetime of a C++ object: steal() takes over a reference the
 * caller owns, while borrow() adds one. Both accept null and then give an empty Ref.
 */
#pragma once

#include <Python.h>

#include <utility>

namespace tavlon::py {

// An owned reference: released when the Ref goes, handed over with release().
class Ref {
 public:
  Ref() = default;
  static Ref steal(PyObject* object) { return Ref(object); }
  static Ref borrow(PyObject* object) { return Ref(Py_XNewRef(object)); }

  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref&& other) noexcept {
    // The old object is released last, when this Ref already holds its new value, because a
    // finaliser may run arbitrary code. Self-move keeps the object.
    Ref old(std::exchange(object_, std::exchange(other.object_, nullptr)));
    return *this;
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() { Py_XDECREF(object_); }

  PyObject* get() const { return object_; }
  PyObject* release() { return std::exchange(object_, nullptr); }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit Ref(PyObject* object) : object_(object) {}
  PyObject* object_ = nullptr;
};

}  // namespace tavlon::py
