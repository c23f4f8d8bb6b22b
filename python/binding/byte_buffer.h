#pragma once

#include <Python.h>

#include <cstdint>
#include <span>

namespace tavlon::py {

// The memory behind an object that exports a one-dimensional, C-contiguous buffer of unsigned
// bytes (a bytearray, a uint8 numpy array, a memoryview or array of 'B'), held until the view
// goes. Lets a fixed-size row be read or written in one copy instead of item by item.
class ByteBuffer {
 public:
  // False (and no error set) when the object exports no such buffer, or only a read-only one
  // while `writable` is asked for.
  ByteBuffer(PyObject* object, bool writable);
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ~ByteBuffer();

  explicit operator bool() const { return usable_; }
  std::span<std::uint8_t> bytes() const {
    return {static_cast<std::uint8_t*>(view_.buf), static_cast<std::size_t>(view_.len)};
  }

 private:
  Py_buffer view_{};
  bool held_ = false;
  bool usable_ = false;
};

}  // namespace tavlon::py
