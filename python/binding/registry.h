#pragma once

#include "binding/error.h"

#include <Python.h>

namespace tavlon::py {

// The module's add operation, used for every class, constant, function and submodule: appends
// `name` to the module's `__all__` (made on first use), then sets the attribute.
Result<void> add_to_module(PyObject* module, const char* name, Ref value);

// Creates a module function bound to the module, with the module's name as its `__module__`,
// and adds it under its own `__name__`.
Result<void> add_function(PyObject* module, PyMethodDef* definition);

}  // namespace tavlon::py
