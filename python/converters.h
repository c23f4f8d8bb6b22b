#pragma once

#include "binding/convert.h"
#include "binding/error.h"
#include "types/moves.h"

#include <Python.h>

#include <cstdint>
#include <map>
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

// Refuses a str and anything that is not a sequence (the interpreter's sequence test or a
// registered collections.abc.Sequence).
Result<void> check_list_like(PyObject* object);

// Calls `read` on each item of a list-like object, in order; the first failure ends the walk.
template <class Read>
Result<void> for_each_item(PyObject* object, Read&& read) {
  if (auto checked_list = check_list_like(object); !checked_list) return checked_list;
  Result<Ref> iterator = checked(PyObject_GetIter(object));
  if (!iterator) return std::unexpected(std::move(iterator.error()));
  while (PyObject* item = PyIter_Next(iterator->get())) {
    Ref owned = Ref::steal(item);
    if (auto done = read(owned.get()); !done) return done;
  }
  if (PyErr_Occurred() != nullptr) return fail_fetched();
  return {};
}

// The items of a list-like object, each read as T would be read as an argument (so an item
// of a T = std::optional<U> may be None). Take it as std::optional<SequenceOf<T>> to accept None.
template <class T>
struct SequenceOf {
  std::vector<T> items;
};

template <class T>
struct FromPython<SequenceOf<T>> {
  using Holder = SequenceOf<T>;
  static Result<Holder> convert(PyObject* object) {
    Holder sequence;
    auto read = for_each_item(object, [&](PyObject* item) -> Result<void> {
      auto holder = FromPython<T>::convert(item);
      if (!holder) return std::unexpected(std::move(holder.error()));
      sequence.items.push_back(FromPython<T>::get(*holder));
      return {};
    });
    if (!read) return std::unexpected(std::move(read.error()));
    return sequence;
  }
  static Holder get(Holder& holder) { return std::move(holder); }
};

// The bytes of a bytes or bytearray object, or of a sequence (not a str) of ints 0-255.
Result<std::string> extract_bytes(PyObject* object);

// One optional byte string per item of a sequence (None, bytes, bytearray or a sequence of
// ints 0-255). Take it as std::optional<ByteStrings> to accept None.
using ByteStrings = std::vector<std::optional<std::string>>;

template <>
struct FromPython<ByteStrings> {
  using Holder = ByteStrings;
  static Result<ByteStrings> convert(PyObject* object);
  static ByteStrings get(Holder& holder) { return std::move(holder); }
};

// A dict (or subclass) of str keys to str values; a wrong type names 'dict' or 'str'.
template <>
struct FromPython<std::map<std::string, std::string>> {
  using Holder = std::map<std::string, std::string>;
  static Result<Holder> convert(PyObject* object);
  static Holder get(Holder& holder) { return std::move(holder); }
};

// The module function to_move(move).
Result<Move> to_move(PyObject* move);

}  // namespace tavlon::py
