#pragma once

#include "binding/convert.h"
#include "binding/error.h"
#include "types/moves.h"

#include <Python.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The converters shared by members of every class: moves in any form a caller holds, range
// checked 16-bit integers, paths and lists of byte strings. They raise their own messages;
// the entry point adds the parameter's name to a TypeError.
namespace tavlon::py {

// A Move, a Move32 (its low 16 bits), an int 0-65535 or a USI move text.
Result<Move> extract_move_like(PyObject* object);
// Nothing when the object is not an int; else the value 0-65535, or a ValueError naming `name`.
Result<std::optional<std::uint16_t>> extract_uint16(PyObject* object, std::string_view name);
// As extract_move_like, then refuses special and structurally impossible moves.
Result<Move> extract_normal_move(PyObject* object);
// A str or path-like object whose os.fspath is a str, as UTF-8.
Result<std::string> extract_path_like(PyObject* object);

// The bytes of a bytes or bytearray object, or of a sequence (not a str) of ints 0-255.
Result<std::string> extract_bytes(PyObject* object);

// A binary-data argument: its bytes, read as extract_bytes reads them.
struct ByteData {
  std::string bytes;
};

template <>
struct FromPython<ByteData> {
  using Holder = ByteData;
  static Result<ByteData> convert(PyObject* object) {
    return extract_bytes(object).transform([](std::string bytes) { return ByteData{std::move(bytes)}; });
  }
  static ByteData get(Holder& holder) { return std::move(holder); }
};

// One optional byte string per item of a sequence (None, bytes, bytearray or a sequence of
// ints 0-255). Take it as std::optional<ByteStrings> to accept None.
using ByteStrings = std::vector<std::optional<std::string>>;

template <>
struct FromPython<ByteStrings> {
  using Holder = ByteStrings;
  static Result<ByteStrings> convert(PyObject* object);
  static ByteStrings get(Holder& holder) { return std::move(holder); }
};

// The module function to_move(move).
Result<Move> to_move(PyObject* move);

}  // namespace tavlon::py
