#pragma once

#include "binding/error.h"

#include <Python.h>

namespace tavlon::py {

// Adds the submodule `dtype` with the numpy structured dtypes of the binary rows a board
// writes. numpy is optional: without it the submodule builds them on each lookup instead.
Result<void> register_dtype_submodule(PyObject* module);

}  // namespace tavlon::py
