#pragma once

#include "binding/class_table.h"
#include "binding/error.h"
#include "types/text_form.h"

#include <Python.h>

namespace tavlon::py {

// A class of the module `module_name`, built from this same binding library, taken over by a
// second module: its arguments and results of that class are then the first module's own
// objects. Both modules come from one build, so the instance layout is the same; the size check
// refuses a pair of modules from different builds rather than misread their objects.
template <RecordedClass Native>
Result<void> adopt_class(PyObject* source_module) {
  Result<Ref> found = checked(PyObject_GetAttrString(source_module, PyClass<Native>::name));
  if (!found) return std::unexpected(std::move(found.error()));
  PyObject* object = found->get();
  if (!PyType_Check(object) ||
      reinterpret_cast<PyTypeObject*>(object)->tp_basicsize != static_cast<Py_ssize_t>(sizeof(ClassObject<Native>))) {
    return fail(PyExc_ImportError, format_text("{}.{} is not the class this module was built with",
                                               PyModule_GetName(source_module), PyClass<Native>::name));
  }
  // Kept for the life of the process, as the module's own types are.
  known_type<Native>.store(reinterpret_cast<PyTypeObject*>(found->release()), std::memory_order_release);
  return {};
}

// Imports `module_name` and adopts each of the classes from it.
template <RecordedClass... Natives>
Result<void> adopt_classes(const char* module_name) {
  Result<Ref> source = checked(PyImport_ImportModule(module_name));
  if (!source) return std::unexpected(std::move(source.error()));
  Result<void> adopted;
  // Stops at the first class refused, whose error is returned.
  (void)(((adopted = adopt_class<Natives>(source->get())).has_value() && ...));
  return adopted;
}

}  // namespace tavlon::py
