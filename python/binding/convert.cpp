/*
 * Reads Python integers, bools, floats and strs into C++ values, and makes strs from UTF-8 text. A
 * failure comes back as an Error inside the Result. The integer readers work at 64 bits, and the
 * FromPython templates then narrow their answer to the parameter's type.
 */
#include "binding/convert.h"

namespace tavlon::py {

Error out_of_range_integer() {
  return Error::message(PyExc_OverflowError, "out of range integral type conversion attempted");
}

Result<std::int64_t> read_signed(PyObject* object) {
  Result<Ref> index = checked(PyNumber_Index(object));
  if (!index) return std::unexpected(std::move(index.error()));
  // A number beyond 64 bits keeps the interpreter's own OverflowError; narrower ranges are
  // checked by the caller with out_of_range_integer().
  const long long value = PyLong_AsLongLong(index->get());
  // -1 is also a valid answer, so only a pending exception tells failure from the integer -1.
  if (value == -1 && PyErr_Occurred() != nullptr) return fail_fetched();
  return static_cast<std::int64_t>(value);
}

Result<std::uint64_t> read_unsigned(PyObject* object) {
  Result<Ref> index = checked(PyNumber_Index(object));
  if (!index) return std::unexpected(std::move(index.error()));
  if (PyLong_IsNegative(index->get()) == 1) return std::unexpected(out_of_range_integer());
  const unsigned long long value = PyLong_AsUnsignedLongLong(index->get());
  // The failure marker equals 2^64 - 1, itself a valid value that passes with no exception
  // pending; 2^64 sets one, cleared because the returned Error replaces it.
  if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred() != nullptr) {
    PyErr_Clear();
    return std::unexpected(out_of_range_integer());
  }
  return static_cast<std::uint64_t>(value);
}

namespace {

// numpy's scalar bool, known by its type's name so that numpy need not be imported.
bool is_numpy_bool(PyObject* object) {
  const std::string_view name = Py_TYPE(object)->tp_name;
  return name == "numpy.bool" || name == "numpy.bool_";
}

}  // namespace

Result<bool> FromPython<bool>::convert(PyObject* object) {
  if (PyBool_Check(object)) return object == Py_True;
  // Truthiness is not enough: 1 or None is refused here, before PyObject_IsTrue could give it a
  // truth value.
  if (!is_numpy_bool(object)) return std::unexpected(Error::cast(object, "bool"));
  const int truth = PyObject_IsTrue(object);
  if (truth < 0) return fail_fetched();
  return truth == 1;
}

Result<double> FromPython<double>::convert(PyObject* object) {
  const double value = PyFloat_AsDouble(object);
  if (value == -1.0 && PyErr_Occurred() != nullptr) return fail_fetched();
  return value;
}

Result<std::string_view> read_str(PyObject* object) {
  if (!PyUnicode_Check(object)) return std::unexpected(Error::cast(object, "str"));
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(object, &size);
  if (text == nullptr) return fail_fetched();
  // The view points into UTF-8 bytes cached by the str object, so it is valid only while that
  // object lives.
  return std::string_view(text, static_cast<std::size_t>(size));
}

Result<Ref> make_str(std::string_view text) {
  return checked(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}

}  // namespace tavlon::py
