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

// The definition of a module with no state of its own and no members beyond its registrations.
// With size 0, a re-import after the module is removed from sys.modules runs the entry again,
// which hands back the same module object.
inline PyModuleDef stateless_module_definition(const char* name) {
  return {
      .m_base = PyModuleDef_HEAD_INIT,
      .m_name = name,
      .m_doc = "",
      .m_size = 0,
      .m_methods = nullptr,
      .m_slots = nullptr,
      .m_traverse = nullptr,
      .m_clear = nullptr,
      .m_free = nullptr,
  };
}

// Creates the module of `definition` and runs its body: the module, or the first failure.
Result<Ref> create_module(PyModuleDef& definition, std::span<const Registration> registrations);

}  // namespace tavlon::py
