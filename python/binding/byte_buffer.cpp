/*
 * Acquires the buffer an object exports, releases it on destruction, and decides whether it can be
 * treated as a plain run of bytes.
 */
#include "binding/byte_buffer.h"

#include <string_view>

namespace tavlon::py {
namespace {

// "B" with or without a byte-order mark: each item one unsigned byte.
bool is_unsigned_byte_format(const char* format) {
  // In the buffer protocol a null format means unsigned bytes.
  if (format == nullptr) return true;
  std::string_view text(format);
  if (text.size() == 2 && std::string_view("@=<>!").contains(text.front())) text.remove_prefix(1);
  return text == "B";
}

}  // namespace

BufferView::BufferView(PyObject* object, int flags) {
  if (PyObject_CheckBuffer(object) == 0) return;
  if (PyObject_GetBuffer(object, &view_, flags) < 0) {
    PyErr_Clear();
    return;
  }
  held_ = true;
}

BufferView::~BufferView() {
  if (held_) PyBuffer_Release(&view_);
}

std::span<std::uint8_t> BufferView::extent() const {
  auto* low = static_cast<std::uint8_t*>(view_.buf);
  if (view_.strides == nullptr) return {low, static_cast<std::size_t>(view_.len)};
  Py_ssize_t size = view_.itemsize;
  for (int axis = 0; axis < view_.ndim; ++axis) {
    const Py_ssize_t count = view_.shape[axis];
    if (count == 0) return {};
    const Py_ssize_t reach = (count - 1) * view_.strides[axis];
    // A negative stride walks down from buf: 4 one-byte items at stride -2 reach -6, so low moves
    // back 6 and the size becomes 7.
    if (reach < 0) low += reach;
    size += reach < 0 ? -reach : reach;
  }
  return {low, static_cast<std::size_t>(size)};
}

ByteBuffer::ByteBuffer(PyObject* object, bool writable)
    : buffer_(object, PyBUF_RECORDS_RO | (writable ? PyBUF_WRITABLE : 0)) {
  if (!buffer_) return;
  const Py_buffer& view = buffer_.view();
  // Strided layouts are accepted by the request, so contiguity is tested here; a rejected buffer
  // stays held until destruction.
  usable_ = view.ndim == 1 && view.itemsize == 1 && is_unsigned_byte_format(view.format) &&
            PyBuffer_IsContiguous(&view, 'C') != 0;
}

}  // namespace tavlon::py
