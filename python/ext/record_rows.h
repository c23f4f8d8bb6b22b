#pragma once

#include "binding/error.h"

#include <Python.h>

namespace tavlon::py {

// Adds hcpe_rows, hcpe_skip, psv_rows, psv_skip and csa_hcpe_rows, in that order: a record's
// training rows as the tavlon command writes them, or why it has none; the last reads a CSA text's
// record and its hcpe rows at once.
Result<void> register_record_rows(PyObject* module);

}  // namespace tavlon::py
