#include "binding/byte_buffer.h"

#include <string_view>

namespace tavlon::py {
namespace {

// "B" with or without a byte-order mark: each item one unsigned byte.
bool is_unsigned_byte_format(const char* format) {
  if (format == nullptr) return true;
  std::string_view text(format);
  if (text.size() == 2 && std::string_view("@=<>!").contains(text.front())) text.remove_prefix(1);
  return text == "B";
}

}  // namespace

ByteBuffer::ByteBuffer(PyObject* object, bool writable) {
  if (PyObject_CheckBuffer(object) == 0) return;
  if (PyObject_GetBuffer(object, &view_, PyBUF_RECORDS_RO | (writable ? PyBUF_WRITABLE : 0)) < 0) {
    PyErr_Clear();
    return;
  }
  held_ = true;
  usable_ = view_.ndim == 1 && view_.itemsize == 1 && is_unsigned_byte_format(view_.format) &&
            PyBuffer_IsContiguous(&view_, 'C') != 0;
}

ByteBuffer::~ByteBuffer() {
  if (held_) PyBuffer_Release(&view_);
}

}  // namespace tavlon::py
