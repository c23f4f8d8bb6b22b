#pragma once

#include "binding/ref.h"

#include <Python.h>

#include <expected>
#include <string>
#include <string_view>
#include <variant>

namespace tavlon::py {

// A failure on its way back to the entry point. The Python exception object is made only when
// the entry point raises it, so a failure that a caller drops (trying the next accepted form of
// an argument) costs no formatting.
class Error {
 public:
  // The exception the interpreter has set, taken out of the interpreter.
  static Error fetch();
  static Error message(PyObject* type, std::string text);
  // "'{type of object}' object cannot be cast as '{target}'", formatted when raised.
  static Error cast(PyObject* object, const char* target);

  PyObject* type() const;
  // An error of exactly TypeError becomes TypeError "argument '{name}': {text}" keeping the
  // replaced error's own cause; every other error is returned unchanged.
  Error wrap_argument(std::string_view name) &&;
  // A RuntimeError "{text}" whose cause is this error.
  Error with_context(std::string text) &&;
  // Sets the error as the interpreter's current exception.
  void raise() &&;

 private:
  struct Fetched {
    Ref exception;
  };
  struct Message {
    PyObject* type;
    std::string text;
    Ref cause;
    bool sets_cause = false;
  };
  struct Cast {
    Ref from_type;
    const char* target;
  };
  explicit Error(std::variant<Fetched, Message, Cast> state) : state_(std::move(state)) {}
  std::string text() const;

  std::variant<Fetched, Message, Cast> state_;
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(PyObject* type, std::string text) {
  return std::unexpected(Error::message(type, std::move(text)));
}
inline std::unexpected<Error> fail_fetched() { return std::unexpected(Error::fetch()); }

// A Ref for a new object, or the interpreter's error when making it failed.
Result<Ref> checked(PyObject* new_reference);

// The binding layer's exception for broken internal invariants and the cross-thread use of an
// object bound to its thread; a BaseException so that ordinary handlers do not swallow it.
PyObject* internal_error_type();

}  // namespace tavlon::py
