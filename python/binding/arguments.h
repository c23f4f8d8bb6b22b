#pragma once

#include "binding/error.h"
#include "binding/signature.h"

#include <Python.h>

#include <span>
#include <string>
#include <string_view>

namespace tavlon::py {

// Who is being called, for the messages: "Move.__new__()", "Square.from_file_rank()", "to_move()".
struct CallName {
  std::string_view owner;  // the class name, empty for a module function
  std::string_view member;
  std::string full() const;
};

// Matches a call's arguments to the signature's parameters, leaving each parameter's object
// (borrowed) in `out`, null where an optional parameter was not given. The two forms are the
// fast calling convention and an argument tuple with a keyword dict (either may be null).
Result<void> match_arguments(const Signature& signature, CallName name, PyObject* const* args, Py_ssize_t nargs,
                             PyObject* kwnames, std::span<PyObject*> out);
Result<void> match_arguments(const Signature& signature, CallName name, PyObject* args, PyObject* kwargs,
                             std::span<PyObject*> out);

}  // namespace tavlon::py
