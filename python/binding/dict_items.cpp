/*
 * Iterates and looks up dicts; the dict type's unbound `items` is kept in a static cell and called
 * with the dict as self.
 */
#include "binding/dict_items.h"

#include "binding/once_cell.h"

namespace tavlon::py {

Result<Ref> dict_items_iterator(PyObject* dict) {
  static ObjectCell items_method;
  Result<PyObject*> items = items_method.get_or_init([] {
    return checked(PyObject_GetAttrString(reinterpret_cast<PyObject*>(&PyDict_Type), "items"));
  });
  if (!items) return std::unexpected(std::move(items.error()));
  Result<Ref> view = checked(PyObject_CallOneArg(*items, dict));
  if (!view) return view;
  return checked(PyObject_GetIter(view->get()));
}

Result<Ref> dict_get_item(PyObject* dict, const char* key) {
  PyObject* value = nullptr;
  if (PyDict_GetItemStringRef(dict, key, &value) < 0) return fail_fetched();
  // A missing key is a success with `value` still null, so callers test the Ref too.
  return Ref::steal(value);
}

}  // namespace tavlon::py
