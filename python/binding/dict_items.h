#pragma once

#include "binding/error.h"

#include <Python.h>

namespace tavlon::py {

// An iterator over the (key, value) pairs of a dict or dict subclass, made by the dict type's own
// items view, so that a subclass's overrides play no part and a change of the dict while it is
// walked raises the interpreter's RuntimeError, exactly as a for loop over it would.
Result<Ref> dict_items_iterator(PyObject* dict);

// Calls visit(key, value) for each item in the dict's order; the first failure ends the walk.
// `visit` may run Python code that changes the dict: the next step then fails.
template <class Visit>
Result<void> for_each_dict_item(PyObject* dict, Visit&& visit) {
  Result<Ref> iterator = dict_items_iterator(dict);
  if (!iterator) return std::unexpected(std::move(iterator.error()));
  while (PyObject* item = PyIter_Next(iterator->get())) {
    Ref pair = Ref::steal(item);
    Result<void> visited = visit(PyTuple_GET_ITEM(item, 0), PyTuple_GET_ITEM(item, 1));
    if (!visited) return visited;
  }
  if (PyErr_Occurred() != nullptr) return fail_fetched();
  return {};
}

// A new reference to the value stored under `key`, or a null Ref when there is none; an error
// of the lookup itself (a key's comparison) is returned.
Result<Ref> dict_get_item(PyObject* dict, const char* key);

}  // namespace tavlon::py
