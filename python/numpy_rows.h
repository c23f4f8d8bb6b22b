#pragma once

#include "binding/error.h"
#include "binding/ref.h"

#include <Python.h>

#include <cstdint>
#include <span>

// What the module knows of numpy's rows: numpy's array and structured-scalar types, and the
// module's own row dtypes with their field names and buffer formats, taken once when the dtype
// submodule builds them, so that a row can be recognised without calling into numpy's methods.
namespace tavlon::py {

// The module's row dtypes, in the order the dtype submodule lists them.
enum class RowDtype : std::uint8_t { PackedSfen, PackedSfenValue, HuffmanCodedPos, HuffmanCodedPosAndEval };

// Takes numpy's types and `dtypes` (given in RowDtype order) the first time it succeeds; later
// calls change nothing. Until it succeeds rows are written by item assignment only; a failure that
// raised is returned.
Result<void> remember_numpy_rows(PyObject* numpy, std::span<const Ref> dtypes);

// Whether the object is exactly a numpy array, or exactly a numpy structured scalar.
bool is_numpy_array(PyObject* object);
bool is_numpy_structured_scalar(PyObject* object);

// Whether the items of a numpy array or structured scalar are of the module's `dtype`: its dtype is
// that very object with its field names as built, or a dtype whose buffer format is the one numpy
// gives the module's (the same field names, offsets and types). No error is left set.
bool holds_row_dtype(PyObject* object, RowDtype dtype);

// The object a numpy structured scalar is a view into (its `base`); empty, no error set, when the
// lookup fails.
Ref structured_scalar_base(PyObject* scalar);

}  // namespace tavlon::py
