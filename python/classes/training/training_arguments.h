#pragma once

#include "binding/class_table.h"
#include "binding/convert.h"
#include "binding/error.h"
#include "training/byte_io.h"
#include "training/buffered_file_writer.h"

#include <Python.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the training-data functions share on the Python side: byte buffers in and out, and the
// files they read and write whole.
namespace tavlon::py {

Result<Ref> make_bytes(std::span<const std::uint8_t> bytes);

// A bytes-like argument (bytes, bytearray or a sequence of ints 0-255) as a byte vector.
Result<Bytes> extract_byte_vector(PyObject* object);

// The same as a parameter type, so that a TypeError names the parameter.
struct ByteVector {
  Bytes bytes;
};

template <>
struct FromPython<ByteVector> {
  using Holder = ByteVector;
  static Result<ByteVector> convert(PyObject* object) {
    return extract_byte_vector(object).transform([](Bytes bytes) { return ByteVector{std::move(bytes)}; });
  }
  static ByteVector get(Holder& holder) { return std::move(holder); }
};

// Copies of the values an iterable yields, all taken before the caller converts any; an item
// that is not a `Native` (or cannot be read now) fails with `wrong_item`. Errors of the
// iteration itself propagate.
template <RecordedClass Native>
Result<std::vector<Native>> extract_copies(PyObject* iterable, PyObject* error_type, const char* wrong_item) {
  Result<Ref> iterator = checked(PyObject_GetIter(iterable));
  if (!iterator) return std::unexpected(std::move(iterator.error()));
  std::vector<Native> copies;
  while (PyObject* item = PyIter_Next(iterator->get())) {
    const Ref owned = Ref::steal(item);
    auto value = extract_ref<Native>(owned.get());
    if (!value) return fail(error_type, wrong_item);
    copies.push_back(value->value());
  }
  if (PyErr_Occurred() != nullptr) return fail_fetched();
  return copies;
}

// The whole file, or ValueError "failed to read {format} file '{path}': {error}".
Result<Bytes> read_training_file(std::string_view format, const std::string& path);
// The file created or truncated with the bytes, or ValueError "failed to write {format} file ...".
Result<void> write_training_file(std::string_view format, const std::string& path, std::span<const std::uint8_t> bytes);
// The ValueError "failed to {verb} {format} file '{path}': {error}".
Error file_error(std::string_view verb, std::string_view format, const std::string& path, const IoError& error);

}  // namespace tavlon::py
