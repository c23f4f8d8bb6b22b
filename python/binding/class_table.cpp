#include "binding/class_table.h"

#include "types/internal_error.h"
#include "types/text_form.h"

#include <algorithm>
#include <string_view>

namespace tavlon::py {

// The interpreter's own id of the thread's state: unique for the life of the process (the module
// refuses subinterpreters) and the same in every module built from this library, so that a board
// made by one module is its own thread's in the other too.
std::uint64_t assign_thread_id() {
  thread_id = PyThreadState_GetID(PyThreadState_Get());
  return thread_id;
}

Error already_mutably_borrowed() { return Error::message(PyExc_RuntimeError, "Already mutably borrowed"); }
Error already_borrowed() { return Error::message(PyExc_RuntimeError, "Already borrowed"); }

Error sent_to_another_thread(const char* class_name) {
  return Error::message(internal_error_type(),
                        format_text("tavlon::Py{} is unsendable, but sent to another thread", class_name));
}

void report_dropped_on_another_thread(const char* class_name) {
  PyObject* pending = PyErr_GetRaisedException();
  PyErr_Format(PyExc_RuntimeError, "tavlon::Py%s is unsendable, but is being dropped on another thread", class_name);
  PyErr_WriteUnraisable(nullptr);
  PyErr_SetRaisedException(pending);
}

void free_instance(PyObject* object) {
  PyTypeObject* type = Py_TYPE(object);
  if (type->tp_free == nullptr) internal_error("PyBaseObject_Type should have tp_free");
  type->tp_free(object);
  Py_DECREF(type);
}

namespace {

// A documentation text that is only a text signature leaves the interpreter's `__doc__` empty;
// such a class documents nothing beyond its signature, so its `__doc__` is None.
bool documents_only_signature(const char* doc) {
  const std::string_view text(doc);
  const std::size_t marker = text.find("\n--\n\n");
  return marker != std::string_view::npos && marker + 5 == text.size();
}

}  // namespace

Result<PyTypeObject*> ClassRecord::create() {
  std::vector<PyType_Slot> slots = spec_.slots;
  if (spec_.doc != nullptr) slots.push_back({Py_tp_doc, const_cast<char*>(spec_.doc)});
  if (spec_.methods.size() > 1) slots.push_back({Py_tp_methods, spec_.methods.data()});
  if (spec_.properties.size() > 1) slots.push_back({Py_tp_getset, spec_.properties.data()});
  slots.push_back({0, nullptr});
  // No base-type flag: no class can be subclassed. Not immutable: Python code may rebind
  // class attributes.
  PyType_Spec type_spec{
      .name = spec_.qualified_name.c_str(),
      .basicsize = static_cast<int>(spec_.basic_size),
      .itemsize = 0,
      .flags = static_cast<unsigned>(Py_TPFLAGS_DEFAULT | (spec_.has_constructor ? 0UL : Py_TPFLAGS_DISALLOW_INSTANTIATION)),
      .slots = slots.data(),
  };
  Result<Ref> type = checked(PyType_FromSpec(&type_spec));
  if (!type) return std::unexpected(std::move(type.error()));
  if (spec_.doc != nullptr && documents_only_signature(spec_.doc) &&
      PyObject_SetAttrString(type->get(), "__doc__", Py_None) < 0) {
    return fail_fetched();
  }
  return reinterpret_cast<PyTypeObject*>(type->release());
}

Result<void> ClassRecord::set_attributes(PyTypeObject* type) {
  if (attributes_set_.load(std::memory_order_acquire)) return {};
  const std::uint64_t thread = current_thread_id();
  {
    std::scoped_lock lock(setting_mutex_);
    // An attribute holding an instance of the class asks for the type again while it is made.
    if (std::ranges::contains(setting_threads_, thread)) return {};
    setting_threads_.push_back(thread);
  }
  auto leave = [&] {
    std::scoped_lock lock(setting_mutex_);
    std::erase(setting_threads_, thread);
  };
  std::vector<Ref> values;
  for (const ClassSpec::Attribute& attribute : spec_.attributes) {
    Result<Ref> value = attribute.make();
    if (!value) {
      leave();
      return std::unexpected(std::move(value.error())
                                 .with_context(format_text("An error occurred while initializing `{}.{}`",
                                                           spec_.name, attribute.name)));
    }
    values.push_back(std::move(*value));
  }
  leave();
  if (attributes_set_.load(std::memory_order_acquire)) return {};
  PyObject* type_object = reinterpret_cast<PyObject*>(type);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (PyObject_SetAttrString(type_object, spec_.attributes[i].name, values[i].get()) < 0) {
      return std::unexpected(Error::fetch().with_context(
          format_text("An error occurred while initializing `{}.__dict__`", spec_.name)));
    }
  }
  attributes_set_.store(true, std::memory_order_release);
  return {};
}

Result<PyTypeObject*> ClassRecord::ensure() {
  auto class_error = [&](Error error) {
    return std::unexpected(
        std::move(error).with_context(format_text("An error occurred while initializing class {}", spec_.name)));
  };
  PyTypeObject* type = type_.load(std::memory_order_acquire);
  if (type == nullptr) {
    Result<PyTypeObject*> created = create();
    if (!created) return class_error(std::move(created.error()));
    PyTypeObject* expected = nullptr;
    if (type_.compare_exchange_strong(expected, *created, std::memory_order_acq_rel)) {
      type = *created;
    } else {
      Py_DECREF(*created);
      type = expected;
    }
  }
  if (auto set = set_attributes(type); !set) return class_error(std::move(set.error()));
  return type;
}

PyTypeObject* type_object_or_abort(ClassRecord& record) {
  Result<PyTypeObject*> type = record.ensure();
  if (type) return *type;
  std::move(type.error()).raise();
  PyErr_WriteUnraisable(nullptr);
  internal_error(format_text("failed to create type object for `{}`", record.name()).c_str());
}

}  // namespace tavlon::py
