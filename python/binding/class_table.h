#pragma once

#include "binding/class_object.h"
#include "binding/error.h"
#include "binding/registry.h"

#include <Python.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavlon::py {

// What a class is to the interpreter, collected once by its ClassDef (class_def.h). Method and
// property tables stay here for the life of the process: the type object points into them.
struct ClassSpec {
  struct Attribute {
    const char* name;
    std::function<Result<Ref>()> make;
  };
  const char* name = nullptr;
  std::string qualified_name;
  const char* doc = nullptr;  // the constructor's text signature and documentation, if any
  bool has_constructor = false;
  Py_ssize_t basic_size = 0;
  std::vector<PyMethodDef> methods;
  std::vector<PyGetSetDef> properties;
  std::vector<PyType_Slot> slots;
  std::vector<Attribute> attributes;
};

// A class's spec and its type object, made on first use and kept for the life of the process.
class ClassRecord {
 public:
  explicit ClassRecord(ClassSpec spec) : spec_(std::move(spec)) {}

  // The complete type (class attributes set), or null while it is not.
  PyTypeObject* ready_type() const {
    return attributes_set_.load(std::memory_order_acquire) ? type_.load(std::memory_order_acquire) : nullptr;
  }
  // Creates the type and sets its class attributes if that is not done yet.
  Result<PyTypeObject*> ensure();
  const char* name() const { return spec_.name; }

 private:
  Result<PyTypeObject*> create();
  Result<void> set_attributes(PyTypeObject* type);

  ClassSpec spec_;
  std::atomic<PyTypeObject*> type_{nullptr};
  std::atomic<bool> attributes_set_{false};
  std::mutex setting_mutex_;
  std::vector<std::uint64_t> setting_threads_;
};

// The class's record, defined in the class's own file:
//   ClassRecord& PyClass<Move>::record() { static ClassRecord r(ClassDef<Move>()....spec()); return r; }
template <class Native>
concept RecordedClass = BoundClass<Native> && requires {
  { PyClass<Native>::record() } -> std::same_as<ClassRecord&>;
};

// The type object outside the module body, where it cannot fail: a failure is reported as
// unraisable and ends the process.
PyTypeObject* type_object_or_abort(ClassRecord& record);

template <RecordedClass Native>
Result<PyTypeObject*> try_type_object() {
  return PyClass<Native>::record().ensure();
}

template <RecordedClass Native>
PyTypeObject* type_object() {
  ClassRecord& record = PyClass<Native>::record();
  if (PyTypeObject* type = record.ready_type()) return type;
  return type_object_or_abort(record);
}

template <RecordedClass Native>
bool is_instance(PyObject* object) {
  PyTypeObject* type = type_object<Native>();
  return Py_TYPE(object) == type || PyType_IsSubtype(Py_TYPE(object), type) != 0;
}

// The type test alone: the object seen as an instance of the class, no borrow.
template <RecordedClass Native>
Result<ClassObject<Native>*> downcast(PyObject* object) {
  if (!is_instance<Native>(object)) return std::unexpected(Error::cast(object, PyClass<Native>::name));
  return as_class_object<Native>(object);
}

Error sent_to_another_thread(const char* class_name);

// The owner-thread test of unsendable classes; nothing for the others.
template <RecordedClass Native>
Result<void> check_owner(ClassObject<Native>* object) {
  if constexpr (is_unsendable<Native>) {
    if (object->owner.owner_thread != current_thread_id()) {
      return std::unexpected(sent_to_another_thread(PyClass<Native>::name));
    }
  }
  return {};
}

// Type test, owner-thread test and shared borrow: the way a class-typed argument is read.
template <RecordedClass Native>
Result<SharedBorrow<Native>> extract_ref(PyObject* object) {
  return downcast<Native>(object).and_then([](ClassObject<Native>* instance) {
    return check_owner(instance).and_then([&] { return SharedBorrow<Native>::take(instance); });
  });
}

// A new instance of `type` holding `value`, borrow flag free, owned by the calling thread.
template <RecordedClass Native>
Result<Ref> create_object(PyTypeObject* type, Native value) {
  allocfunc alloc = type->tp_alloc != nullptr ? type->tp_alloc : PyType_GenericAlloc;
  PyObject* object = alloc(type, 0);
  if (object == nullptr) return fail_fetched();
  ClassObject<Native>* instance = as_class_object<Native>(object);
  std::construct_at(&instance->value, std::move(value));
  std::construct_at(&instance->borrow_flag, BORROW_FREE);
  if constexpr (is_unsendable<Native>) instance->owner.owner_thread = current_thread_id();
  return Ref::steal(object);
}

template <RecordedClass Native>
Result<Ref> create_object(Native value) {
  return create_object<Native>(type_object<Native>(), std::move(value));
}

void report_dropped_on_another_thread(const char* class_name);
void free_instance(PyObject* object);

template <RecordedClass Native>
void dealloc(PyObject* object) {
  ClassObject<Native>* instance = as_class_object<Native>(object);
  if constexpr (is_unsendable<Native>) {
    // Its value may only be touched on its own thread; elsewhere it is leaked, not freed.
    if (instance->owner.owner_thread != current_thread_id()) {
      report_dropped_on_another_thread(PyClass<Native>::name);
      free_instance(object);
      return;
    }
  }
  std::destroy_at(&instance->value);
  free_instance(object);
}

template <RecordedClass Native>
Result<void> add_class(PyObject* module) {
  return try_type_object<Native>().and_then([&](PyTypeObject* type) {
    return add_to_module(module, PyClass<Native>::name, Ref::borrow(reinterpret_cast<PyObject*>(type)));
  });
}

}  // namespace tavlon::py
