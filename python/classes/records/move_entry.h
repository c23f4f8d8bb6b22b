#pragma once

#include "binding/class_table.h"
#include "binding/error.h"
#include "records/record.h"

#include <Python.h>

#include <vector>

namespace tavlon::py {

// A MoveEntry holds one normal move with its annotation.
template <>
struct PyClass<AnnotatedMove> {
  static constexpr const char* name = "MoveEntry";
  static ClassRecord& record();
};

// Copies of the entries of a sequence (not a str) of MoveEntry objects, in order. A TypeError
// is for the caller to name with its argument.
Result<std::vector<AnnotatedMove>> extract_move_entries(PyObject* object);

}  // namespace tavlon::py
