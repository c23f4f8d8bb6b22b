/*
 * Holds a pending failure in one of three forms and turns it into a Python exception on demand: an
 * exception taken from the interpreter, a message with its exception type, or a failed cast kept
 * as a type and a target name. fetch(), message() and cast() choose the form, type() and text()
 * read it, and wrap_argument() and with_context() build a new message around it. raise() ends the
 * path by filling the interpreter's error indicator. Members read the state without testing for
 * null, so a moved-from Error may only be destroyed or assigned to.
 */
#include "binding/error.h"

#include "binding/once_cell.h"
#include "types/internal_error.h"
#include "types/text_form.h"

#include <variant>

namespace tavlon::py {

namespace {

struct Fetched {
  Ref exception;
};
struct Message {
  // Held without a reference, so the type must outlive the error, as the built-in exception types
  // do.
  PyObject* type;
  std::string text;
  Ref cause;
  // Tells "replace the cause, even with none" from "leave the cause alone"; an empty `cause` by
  // itself cannot say which is meant.
  bool sets_cause = false;
};
// Keeps the object's type, not the object, so a pending error does not prolong the object's life.
// `target` is not copied and must outlive the error; a string literal does.
struct Cast {
  Ref from_type;
  const char* target;
};

}  // namespace

struct Error::State {
  std::variant<Fetched, Message, Cast> kind;
};

void Error::destroy(State* state) { delete state; }

Error Error::fetch() {
  // PyErr_GetRaisedException clears the indicator and gives up its reference, hence steal().
  if (PyObject* exception = PyErr_GetRaisedException()) return Error(new State{Fetched{Ref::steal(exception)}});
  return message(PyExc_SystemError, "attempted to fetch exception but none was set");
}

Error Error::message(PyObject* type, std::string text) {
  return Error(new State{Message{type, std::move(text), Ref(), false}});
}

Error Error::cast(PyObject* object, const char* target) {
  return Error(new State{Cast{Ref::borrow(reinterpret_cast<PyObject*>(Py_TYPE(object))), target}});
}

PyObject* Error::type() const {
  if (const auto* fetched = std::get_if<Fetched>(&state_->kind)) {
    return reinterpret_cast<PyObject*>(Py_TYPE(fetched->exception.get()));
  }
  if (const auto* message = std::get_if<Message>(&state_->kind)) return message->type;
  return PyExc_TypeError;
}

namespace {

// The UTF-8 text of a str made by `make`, or `fallback` when making or encoding it fails.
std::string text_or(PyObject* made, std::string_view fallback) {
  Ref text = Ref::steal(made);
  Py_ssize_t size = 0;
  const char* utf8 = text ? PyUnicode_AsUTF8AndSize(text.get(), &size) : nullptr;
  if (utf8 == nullptr) {
    // A failure here, such as a lone surrogate that UTF-8 cannot encode, must not stay set while
    // another error is being described.
    PyErr_Clear();
    return std::string(fallback);
  }
  return std::string(utf8, static_cast<std::size_t>(size));
}

std::string qualified_name(PyObject* type) {
  return text_or(PyType_GetQualName(reinterpret_cast<PyTypeObject*>(type)), "<failed to extract type name>");
}

}  // namespace

std::string Error::text() const {
  if (const auto* message = std::get_if<Message>(&state_->kind)) return message->text;
  if (const auto* cast = std::get_if<Cast>(&state_->kind)) {
    return format_text("'{}' object cannot be cast as '{}'", qualified_name(cast->from_type.get()), cast->target);
  }
  return text_or(PyObject_Str(std::get<Fetched>(state_->kind).exception.get()), "<exception str() failed>");
}

Error Error::wrap_argument(std::string_view name) && {
  // Compared by identity, so a subclass of TypeError passes through with its own class and
  // attributes.
  if (type() != PyExc_TypeError) return std::move(*this);
  Ref cause;
  if (auto* fetched = std::get_if<Fetched>(&state_->kind)) {
    cause = Ref::steal(PyException_GetCause(fetched->exception.get()));
  } else if (auto* message = std::get_if<Message>(&state_->kind)) {
    cause = std::move(message->cause);
  }
  return Error(new State{Message{PyExc_TypeError, format_text("argument '{}': {}", name, text()), std::move(cause), true}});
}

Error Error::with_context(std::string text) && {
  Error cause = std::move(*this);
  // Raising and fetching back turns any form into a real exception object and leaves the indicator
  // clear. If building it fails, the exception from that failure becomes the cause.
  std::move(cause).raise();
  return Error(new State{Message{PyExc_RuntimeError, std::move(text), Ref::steal(PyErr_GetRaisedException()), true}});
}

void Error::raise() && {
  if (auto* fetched = std::get_if<Fetched>(&state_->kind)) {
    PyErr_SetRaisedException(fetched->exception.release());
    return;
  }
  const std::string message_text = text();
  PyObject* type = this->type();
  // With "replace", malformed UTF-8 in the text becomes U+FFFD instead of making the raise fail.
  Ref value = Ref::steal(PyUnicode_DecodeUTF8(message_text.data(), static_cast<Py_ssize_t>(message_text.size()),
                                              "replace"));
  // The interpreter has already set the decoding error, which then stands in for this one; the
  // same holds for a failing constructor call below.
  if (!value) return;
  Ref exception = Ref::steal(PyObject_CallOneArg(type, value.get()));
  if (!exception) return;
  if (auto* message = std::get_if<Message>(&state_->kind); message != nullptr && message->sets_cause) {
    // Takes over the reference; a null cause clears the cause, and the call also suppresses the
    // implicit context.
    PyException_SetCause(exception.get(), message->cause.release());
  }
  PyErr_SetObject(type, exception.get());
}

// The result is borrowed from the cell, which keeps the reference, so callers must not release it.
PyObject* internal_error_type() {
  static ObjectCell cell;
  Result<PyObject*> type = cell.get_or_init([] {
    return checked(PyErr_NewExceptionWithDoc("_tavlon.InternalError",
                                             "A broken internal invariant of the binding layer.",
                                             PyExc_BaseException, nullptr));
  });
  if (!type) internal_error("could not create the internal-error exception type");
  return *type;
}

}  // namespace tavlon::py
