#pragma once

#include "binding/class_table.h"
#include "binding/error.h"
#include "training/sazpack.h"

#include <Python.h>

namespace tavlon::py {

template <>
struct PyClass<SazPolicyEntry> {
  static constexpr const char* name = "SazPolicyEntry";
  static ClassRecord& record();
};

template <>
struct PyClass<SazMove> {
  static constexpr const char* name = "SazMove";
  static ClassRecord& record();
};

template <>
struct PyClass<SazGame> {
  static constexpr const char* name = "SazGame";
  static ClassRecord& record();
};

// ValueError "sazpack: {message}".
Error sazpack_error(const SazpackError& error);

// Adds SazPolicyEntry, SazMove, SazGame, write_sazpack, write_sazpack_file, decode_sazpack and
// decode_sazpack_file, in that order.
Result<void> register_sazpack_bindings(PyObject* module);

}  // namespace tavlon::py
