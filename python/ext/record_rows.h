#pragma once

#include "binding/error.h"

#include <Python.h>

namespace tavlon::py {

// Adds hcpe_rows, hcpe_skip, psv_rows and psv_skip, in that order: a record's training rows as
// the tavlon command writes them, or why it has none.
Result<void> register_record_rows(PyObject* module);

}  // namespace tavlon::py
