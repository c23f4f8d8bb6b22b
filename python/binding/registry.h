#pragma once

#include "binding/error.h"

#include <Python.h>

#include <span>

namespace tavlon::py {

// The module's add operation, used for every class, constant, function and submodule: appends
// `name` to the module's `__all__` (made on first use), then sets the attribute.
Result<void> add_to_module(PyObject* module, const char* name, Ref value);

// Creates a module function bound to the module, with the module's name as its `__module__`,
// and adds it under its own name.
Result<void> add_function(PyObject* module, PyMethodDef* definition);

// One step of a module body: adds some names, or returns the first error.
using Registration = Result<void> (*)(PyObject* module);

// Runs the steps in order; the first failure ends the body and is returned.
Result<void> register_all(PyObject* module, std::span<const Registration> registrations);

// Creates the module of `definition` and runs its body: the module, or the first failure.
Result<Ref> create_module(PyModuleDef& definition, std::span<const Registration> registrations);

}  // namespace tavlon::py
