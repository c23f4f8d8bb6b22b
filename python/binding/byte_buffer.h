#pragma once

#include <Python.h>

#include <cstdint>
#include <span>

namespace tavlon::py {

// A buffer an object exports, held until this goes.
class BufferView {
 public:
  // False (and no error set) when the object exports no buffer answering the request `flags`.
  BufferView(PyObject* object, int flags);
  BufferView(const BufferView&) = delete;
  BufferView& operator=(const BufferView&) = delete;
  ~BufferView();

  explicit operator bool() const { return held_; }
  const Py_buffer& view() const { return view_; }
  // Every byte the view reaches, from its lowest to its highest address, whatever its strides.
  std::span<std::uint8_t> extent() const;

 private:
  Py_buffer view_{};
  bool held_ = false;
};

// The memory behind an object that exports a one-dimensional, C-contiguous buffer of unsigned
// bytes (a bytearray, a uint8 numpy array, a memoryview or array of 'B'), held until the view
// goes. Lets a fixed-size row be read or written in one copy instead of item by item.
class ByteBuffer {
 public:
  // False (and no error set) when the object exports no such buffer, or only a read-only one
  // while `writable` is asked for.
  ByteBuffer(PyObject* object, bool writable);

  explicit operator bool() const { return usable_; }
  std::span<std::uint8_t> bytes() const {
    return {static_cast<std::uint8_t*>(buffer_.view().buf), static_cast<std::size_t>(buffer_.view().len)};
  }

 private:
  BufferView buffer_;
  bool usable_ = false;
};

}  // namespace tavlon::py
