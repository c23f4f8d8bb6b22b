#pragma once

#include "binding/error.h"

#include <Python.h>

namespace tavlon::py {

// Adds csa_hcpe_files: the hcpe rows of a chunk of CSA files, read and made in one call without
// the interpreter lock, each file settled or left to the package's own road.
Result<void> register_csa_hcpe_files(PyObject* module);

}  // namespace tavlon::py
