#include "numpy_rows.h"

#include "binding/byte_buffer.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>

namespace tavlon::py {
namespace {

constexpr std::size_t ROW_DTYPE_COUNT = 4;

struct RowDtypeFacts {
  PyObject* dtype;
  PyObject* names;  // the field-name tuple as built: renaming the fields replaces it
  std::string format;
};

// Made once and kept for the life of the process, with the references it holds; one that fails
// to be made gives its references back.
struct NumpyRows {
  PyTypeObject* array_type;
  PyTypeObject* scalar_type;
  PyObject* dtype_name;
  PyObject* names_name;
  PyObject* base_name;
  std::array<RowDtypeFacts, ROW_DTYPE_COUNT> dtypes;

  ~NumpyRows() {
    Py_XDECREF(array_type);
    Py_XDECREF(scalar_type);
    Py_XDECREF(dtype_name);
    Py_XDECREF(names_name);
    Py_XDECREF(base_name);
    for (const RowDtypeFacts& facts : dtypes) {
      Py_XDECREF(facts.dtype);
      Py_XDECREF(facts.names);
    }
  }
};

std::atomic<const NumpyRows*> known_rows{nullptr};

const NumpyRows* numpy_rows() { return known_rows.load(std::memory_order_acquire); }

PyObject* attribute(PyObject* object, PyObject* name) {
  PyObject* value = PyObject_GetAttr(object, name);
  if (value == nullptr) PyErr_Clear();
  return value;
}

// The buffer format numpy gives an array of `dtype`; empty when it cannot be had.
std::string format_of(PyObject* numpy, PyObject* dtype) {
  Ref rows = Ref::steal(PyObject_CallMethod(numpy, "zeros", "iO", 1, dtype));
  if (!rows) return {};
  BufferView buffer(rows.get(), PyBUF_RECORDS_RO);
  if (!buffer || buffer.view().format == nullptr) return {};
  return buffer.view().format;
}

std::unique_ptr<NumpyRows> made_rows(PyObject* numpy, std::span<const Ref> dtypes) {
  Ref array_type = Ref::steal(PyObject_GetAttrString(numpy, "ndarray"));
  Ref scalar_type = Ref::steal(PyObject_GetAttrString(numpy, "void"));
  if (!array_type || !PyType_Check(array_type.get()) || !scalar_type || !PyType_Check(scalar_type.get())) return {};
  PyObject* names_name = PyUnicode_InternFromString("names");
  auto rows = std::make_unique<NumpyRows>(NumpyRows{
      reinterpret_cast<PyTypeObject*>(array_type.release()), reinterpret_cast<PyTypeObject*>(scalar_type.release()),
      PyUnicode_InternFromString("dtype"), names_name, PyUnicode_InternFromString("base"), {}});
  if (rows->dtype_name == nullptr || names_name == nullptr || rows->base_name == nullptr) return {};
  for (std::size_t i = 0; i < ROW_DTYPE_COUNT; ++i) {
    RowDtypeFacts& facts = rows->dtypes[i];
    facts = {Py_NewRef(dtypes[i].get()), PyObject_GetAttr(dtypes[i].get(), names_name), {}};
    if (facts.names == nullptr) return {};
    facts.format = format_of(numpy, dtypes[i].get());
    if (facts.format.empty()) return {};
  }
  return rows;
}

}  // namespace

Result<void> remember_numpy_rows(PyObject* numpy, std::span<const Ref> dtypes) {
  if (numpy_rows() != nullptr || dtypes.size() != ROW_DTYPE_COUNT) return {};
  std::unique_ptr<NumpyRows> rows = made_rows(numpy, dtypes);
  if (!rows) return PyErr_Occurred() != nullptr ? fail_fetched() : Result<void>{};
  const NumpyRows* expected = nullptr;
  if (known_rows.compare_exchange_strong(expected, rows.get(), std::memory_order_acq_rel)) rows.release();
  return {};
}

bool is_numpy_array(PyObject* object) {
  const NumpyRows* rows = numpy_rows();
  return rows != nullptr && Py_TYPE(object) == rows->array_type;
}

bool is_numpy_structured_scalar(PyObject* object) {
  const NumpyRows* rows = numpy_rows();
  return rows != nullptr && Py_TYPE(object) == rows->scalar_type;
}

bool holds_row_dtype(PyObject* object, RowDtype dtype) {
  const NumpyRows* rows = numpy_rows();
  if (rows == nullptr) return false;
  const RowDtypeFacts& facts = rows->dtypes[static_cast<std::size_t>(dtype)];
  Ref own = Ref::steal(attribute(object, rows->dtype_name));
  if (!own) return false;
  if (own.get() == facts.dtype) {
    Ref names = Ref::steal(attribute(own.get(), rows->names_name));
    if (names.get() == facts.names) return true;
  }
  // An equal dtype made elsewhere (rebuilt, loaded from a file): asking numpy for the buffer
  // format costs more, so the module's own dtype objects are recognised first.
  BufferView buffer(object, PyBUF_RECORDS_RO);
  return buffer && buffer.view().format != nullptr && facts.format == buffer.view().format;
}

Ref structured_scalar_base(PyObject* scalar) {
  const NumpyRows* rows = numpy_rows();
  return Ref::steal(rows == nullptr ? nullptr : attribute(scalar, rows->base_name));
}

}  // namespace tavlon::py
