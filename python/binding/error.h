#pragma once

#include "binding/ref.h"

#include <Python.h>

#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace tavlon::py {

// A failure on its way back to the entry point: one pointer to a state made only when a failure
// happens, so that a Result on the success path carries and destroys nothing. The Python
// exception object is made only when the entry point raises it, so a failure that a caller
// drops (trying the next accepted form of an argument) costs no formatting.
class Error {
 public:
  // The exception the interpreter has set, taken out of the interpreter.
  [[gnu::cold]] static Error fetch();
  [[gnu::cold]] static Error message(PyObject* type, std::string text);
  // "'{type of object}' object cannot be cast as '{target}'", formatted when raised.
  [[gnu::cold]] static Error cast(PyObject* object, const char* target);

  Error(Error&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
  Error& operator=(Error&& other) noexcept {
    Error old(std::move(*this));
    state_ = std::exchange(other.state_, nullptr);
    return *this;
  }
  Error(const Error&) = delete;
  Error& operator=(const Error&) = delete;
  ~Error() {
    if (state_ != nullptr) destroy(state_);
  }

  PyObject* type() const;
  // An error of exactly TypeError becomes TypeError "argument '{name}': {text}" keeping the
  // replaced error's own cause; every other error is returned unchanged.
  [[gnu::cold]] Error wrap_argument(std::string_view name) &&;
  // A RuntimeError "{text}" whose cause is this error.
  [[gnu::cold]] Error with_context(std::string text) &&;
  // Sets the error as the interpreter's current exception.
  [[gnu::cold]] void raise() &&;

 private:
  struct State;
  explicit Error(State* state) : state_(state) {}
  [[gnu::cold]] static void destroy(State* state);
  std::string text() const;

  State* state_;
};

template <class T>
using Result = std::expected<T, Error>;

[[gnu::cold]] inline std::unexpected<Error> fail(PyObject* type, std::string text) {
  return std::unexpected(Error::message(type, std::move(text)));
}
[[gnu::cold]] inline std::unexpected<Error> fail_fetched() { return std::unexpected(Error::fetch()); }

// A Ref for a new object, or the interpreter's error when making it failed.
inline Result<Ref> checked(PyObject* new_reference) {
  if (new_reference == nullptr) [[unlikely]] return fail_fetched();
  return Ref::steal(new_reference);
}

// The binding layer's exception for broken internal invariants and the cross-thread use of an
// object bound to its thread; a BaseException so that ordinary handlers do not swallow it.
PyObject* internal_error_type();

}  // namespace tavlon::py
