#pragma once

#include "binding/error.h"

#include <Python.h>

namespace tavlon::py {

// Adds hcpe_rows, psv_rows and csa_hcpe_rows, in that order: a record's training rows as the
// tavlon command writes them, or the key of why it has none (see row_skip_key); the last reads a
// CSA text's record and its rows at once.
Result<void> register_record_rows(PyObject* module);

}  // namespace tavlon::py
