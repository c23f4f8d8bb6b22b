#pragma once

#include "binding/convert.h"
#include "binding/error.h"

#include <Python.h>

#include <utility>

namespace tavlon::py {

// A new dict filled item by item in insertion order. The first failure sticks: later items are
// skipped and finish() returns it.
class DictBuilder {
 public:
  DictBuilder() : dict_(checked(PyDict_New())) {}

  template <class T>
  DictBuilder& set(const char* key, T&& value) {
    if (dict_) put(key, to_python(std::forward<T>(value)));
    return *this;
  }

  // An object already made (or the failure of making it).
  DictBuilder& set(const char* key, Result<Ref> object) {
    if (dict_) put(key, std::move(object));
    return *this;
  }

  Result<Ref> finish() { return std::move(dict_); }

 private:
  void put(const char* key, Result<Ref> value) {
    if (!value) {
      dict_ = std::unexpected(std::move(value.error()));
    } else if (PyDict_SetItemString(dict_->get(), key, value->get()) < 0) {
      dict_ = fail_fetched();
    }
  }

  Result<Ref> dict_;
};

// A new dict holding every pair of a map with text keys, each value made by `value_object`;
// the map's order is the dict's.
template <class Map, class ValueObject>
Result<Ref> dict_from_map(const Map& map, ValueObject&& value_object) {
  Result<Ref> dict = checked(PyDict_New());
  if (!dict) return dict;
  for (const auto& [key, value] : map) {
    Result<Ref> key_object = make_str(key);
    if (!key_object) return key_object;
    Result<Ref> item = value_object(value);
    if (!item) return item;
    if (PyDict_SetItem(dict->get(), key_object->get(), item->get()) < 0) return fail_fetched();
  }
  return dict;
}

}  // namespace tavlon::py
