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
#include <new>
#include <optional>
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

// The complete type of the class once it is known, read without reaching the class's record.
template <class Native>
inline constinit std::atomic<PyTypeObject*> known_type{nullptr};

template <RecordedClass Native>
[[gnu::noinline]] PyTypeObject* first_type_object() {
  ClassRecord& record = PyClass<Native>::record();
  PyTypeObject* type = record.ready_type();
  if (type == nullptr) return type_object_or_abort(record);
  known_type<Native>.store(type, std::memory_order_release);
  return type;
}

template <RecordedClass Native>
PyTypeObject* type_object() {
  if (PyTypeObject* type = known_type<Native>.load(std::memory_order_acquire)) [[likely]] return type;
  return first_type_object<Native>();
}

template <RecordedClass Native>
bool is_instance(PyObject* object) {
  PyTypeObject* type = type_object<Native>();
  return Py_TYPE(object) == type || PyType_IsSubtype(Py_TYPE(object), type) != 0;
}

// The type test alone: the object seen as an instance of the class, no borrow.
template <RecordedClass Native>
Result<ClassObject<Native>*> downcast(PyObject* object) {
  if (!is_instance<Native>(object)) [[unlikely]] return std::unexpected(Error::cast(object, PyClass<Native>::name));
  return as_class_object<Native>(object);
}

[[gnu::cold]] Error sent_to_another_thread(const char* class_name);

// The owner-thread test of unsendable classes; nothing for the others.
template <RecordedClass Native>
Result<void> check_owner(ClassObject<Native>* object) {
  if constexpr (is_unsendable<Native>) {
    if (object->owner.owner_thread != current_thread_id()) [[unlikely]] {
      return std::unexpected(sent_to_another_thread(PyClass<Native>::name));
    }
  }
  return {};
}

// Type test, owner-thread test and shared borrow: the way a class-typed argument is read.
template <RecordedClass Native>
Result<SharedBorrow<Native>> extract_ref(PyObject* object) {
  Result<ClassObject<Native>*> instance = downcast<Native>(object);
  if (!instance) [[unlikely]] return std::unexpected(std::move(instance.error()));
  if (auto owned = check_owner(*instance); !owned) [[unlikely]] return std::unexpected(std::move(owned.error()));
  return SharedBorrow<Native>::take(*instance);
}

// The shared borrow when the object is an instance of the class and can be borrowed, else
// nothing: for members that try several classes in turn, without building an error for each
// class the object is not.
template <RecordedClass Native>
std::optional<SharedBorrow<Native>> borrow_if_instance(PyObject* object) {
  if (!is_instance<Native>(object)) return std::nullopt;
  Result<SharedBorrow<Native>> borrow = extract_ref<Native>(object);
  if (!borrow) return std::nullopt;
  return std::move(*borrow);
}

// Small instances of a class are kept after release and reused, so that making one (a move in
// a list of hundreds) costs what making an int costs. Only under the interpreter lock, which
// guards the list; every kept block came from the type's own allocation.
template <class Native>
constexpr bool keeps_free_list = sizeof(ClassObject<Native>) <= 64 && !is_unsendable<Native>
#ifdef Py_GIL_DISABLED
                                 && false
#endif
    ;

template <class Native>
class FreeList {
 public:
  static PyObject* pop() {
    Block* block = first_;
    if (block == nullptr) return nullptr;
    first_ = block->next;
    --count_;
    return reinterpret_cast<PyObject*>(block);
  }
  static bool push(PyObject* object) {
    if (count_ == CAPACITY) return false;
    first_ = ::new (static_cast<void*>(object)) Block{first_};
    ++count_;
    return true;
  }

 private:
  struct Block {
    Block* next;
  };
  static constexpr int CAPACITY = 1024;
  static inline constinit Block* first_ = nullptr;
  static inline constinit int count_ = 0;
};

// Storage for a new instance of `type`, from the class's free list when `reuse` says that
// `type` is the class's own type and a block is kept; null with the exception set on failure.
template <RecordedClass Native>
PyObject* allocate_instance(PyTypeObject* type, [[maybe_unused]] bool reuse) {
  if constexpr (keeps_free_list<Native>) {
    if (reuse) {
      if (PyObject* object = FreeList<Native>::pop()) return PyObject_Init(object, type);
    }
  }
  allocfunc alloc = type->tp_alloc != nullptr ? type->tp_alloc : PyType_GenericAlloc;
  return alloc(type, 0);
}

template <RecordedClass Native>
bool is_known_type(PyTypeObject* type) {
  return type == known_type<Native>.load(std::memory_order_relaxed);
}

// Makes the storage an instance holding `value`, borrow flag free, owned by the calling thread.
template <RecordedClass Native>
void init_instance(PyObject* object, Native value) {
  ClassObject<Native>* instance = as_class_object<Native>(object);
  std::construct_at(&instance->value, std::move(value));
  std::construct_at(&instance->borrow_flag, BORROW_FREE);
  if constexpr (is_unsendable<Native>) instance->owner.owner_thread = current_thread_id();
}

// A new instance of `type` holding `value`.
template <RecordedClass Native>
Result<Ref> create_object(PyTypeObject* type, Native value) {
  PyObject* object = allocate_instance<Native>(type, keeps_free_list<Native> && is_known_type<Native>(type));
  if (object == nullptr) [[unlikely]] return fail_fetched();
  init_instance<Native>(object, std::move(value));
  return Ref::steal(object);
}

template <RecordedClass Native>
Result<Ref> create_object(Native value) {
  return create_object<Native>(type_object<Native>(), std::move(value));
}

[[gnu::cold]] void report_dropped_on_another_thread(const char* class_name);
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
  if constexpr (keeps_free_list<Native>) {
    PyTypeObject* type = Py_TYPE(object);
    if (is_known_type<Native>(type) && FreeList<Native>::push(object)) {
      Py_DECREF(type);
      return;
    }
  }
  free_instance(object);
}

template <RecordedClass Native>
Result<void> add_class(PyObject* module) {
  return try_type_object<Native>().and_then([&](PyTypeObject* type) {
    return add_to_module(module, PyClass<Native>::name, Ref::borrow(reinterpret_cast<PyObject*>(type)));
  });
}

}  // namespace tavlon::py
