#pragma once

#include "binding/error.h"

#include <Python.h>

namespace tavlon::py {

// Adds move_label, compact_move_label, move_label_to_compact, compact_move_label_to_move_label
// and is_structurally_valid_move_label, in that order.
Result<void> register_move_label_functions(PyObject* module);

}  // namespace tavlon::py
