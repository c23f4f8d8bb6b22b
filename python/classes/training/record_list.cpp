/*
 * Copies Record objects out of a Python argument and builds a Python list from C++ records, for
 * the training format functions to share.
 */
#include "binding/class_def.h"
#include "classes/records/record.h"
#include "classes/training/training_arguments.h"
#include "classes/training/training_functions.h"

namespace tavlon::py {

Result<std::vector<Record>> extract_record_list(PyObject* records) {
  return extract_copies<Record>(records, PyExc_TypeError, "records must contain Record instances");
}

Result<Ref> record_list(std::vector<Record> records) {
  Result<Ref> list = checked(PyList_New(static_cast<Py_ssize_t>(records.size())));
  if (!list) return list;
  PyTypeObject* type = type_object<Record>();
  for (std::size_t i = 0; i < records.size(); ++i) {
    Result<Ref> object = create_object<Record>(type, std::move(records[i]));
    if (!object) return object;
    // PyList_SET_ITEM takes over the reference, hence release(). Slots not yet filled are null,
    // which list deallocation accepts, so the early return above can drop a half-built list.
    PyList_SET_ITEM(list->get(), static_cast<Py_ssize_t>(i), object->release());
  }
  return list;
}

}  // namespace tavlon::py
