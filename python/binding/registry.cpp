/*
 * Builds an extension module by creating it and running registration steps against it, stopping at
 * the first error. Functions go through the same add operation as other values, so their names
 * reach `__all__` too. Errors travel back as results, with the interpreter's indicator already
 * emptied into them.
 */
#include "binding/registry.h"

namespace tavlon::py {

Result<void> add_to_module(PyObject* module, const char* name, Ref value) {
  PyObject* found = nullptr;
  const int present = PyObject_GetOptionalAttrString(module, "__all__", &found);
  if (present < 0) return fail_fetched();
  Ref all = Ref::steal(found);
  if (present == 0) {
    Result<Ref> list = checked(PyList_New(0));
    if (!list) return std::unexpected(std::move(list.error()));
    if (PyObject_SetAttrString(module, "__all__", list->get()) < 0) return fail_fetched();
    // The module holds its own reference to this same list, so the append below shows in the
    // module's `__all__`.
    all = std::move(*list);
  } else if (!PyList_Check(all.get())) {
    // An `__all__` that is a tuple, for instance, is refused with "'tuple' object cannot be cast
    // as 'list'".
    return std::unexpected(Error::cast(all.get(), "list"));
  }
  Result<Ref> text = checked(PyUnicode_FromString(name));
  if (!text) return std::unexpected(std::move(text.error()));
  // A name added twice is listed twice, while the later value replaces the earlier attribute.
  if (PyList_Append(all.get(), text->get()) < 0) return fail_fetched();
  if (PyObject_SetAttr(module, text->get(), value.get()) < 0) return fail_fetched();
  return {};
}

Result<void> add_function(PyObject* module, PyMethodDef* definition) {
  Result<Ref> module_name = checked(PyModule_GetNameObject(module));
  if (!module_name) return std::unexpected(std::move(module_name.error()));
  // The function object keeps the pointer to `definition`, so the definition must live as long as
  // the function does.
  Result<Ref> function = checked(PyCFunction_NewEx(definition, module, module_name->get()));
  if (!function) return std::unexpected(std::move(function.error()));
  return add_to_module(module, definition->ml_name, std::move(*function));
}

Result<void> register_all(PyObject* module, std::span<const Registration> registrations) {
  for (Registration registration : registrations) {
    if (auto added = registration(module); !added) return added;
  }
  return {};
}

Result<Ref> create_module(PyModuleDef& definition, std::span<const Registration> registrations) {
  Result<Ref> created = checked(PyModule_Create2(&definition, PYTHON_API_VERSION));
  if (!created) return created;
  if (auto initialised = register_all(created->get(), registrations); !initialised) {
    // Leaving here drops the reference held by `created`, so a half-filled module is not handed
    // out.
    return std::unexpected(std::move(initialised.error()));
  }
  return created;
}

}  // namespace tavlon::py
