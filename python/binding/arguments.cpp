/*
 * Fills one slot per parameter from the objects of a Python call, or fails with a TypeError. Both
 * match_arguments forms run the same steps in the same order: positional objects take the leading
 * slots, each keyword then finds its slot by name, and last the required slots are tested for
 * null. The caller has to pass `out` with a null entry for each parameter, because a slot that is
 * not null counts as already given. Reference counts stay untouched, so the slots are valid only
 * while the call's own arguments live.
 */
#include "binding/arguments.h"

#include <cstring>
#include <vector>

#include "types/text_form.h"

namespace tavlon::py {

std::string CallName::full() const {
  return owner.empty() ? format_text("{}()", member) : format_text("{}.{}()", owner, member);
}

namespace {

const char* was_or_were(Py_ssize_t count) { return count == 1 ? "was" : "were"; }

Result<void> take_positional(const Signature& signature, CallName name, PyObject* const* args, Py_ssize_t nargs,
                             std::span<PyObject*> out) {
  const auto positional = static_cast<Py_ssize_t>(signature.positional);
  // Also keeps the copy below within the positional slots. With required 1 and positional 3, four
  // objects yield "takes from 1 to 3 positional arguments but 4 were given"; the shorter wording
  // serves when the two limits are equal.
  if (nargs > positional) {
    if (signature.required == signature.positional) {
      return fail(PyExc_TypeError, format_text("{} takes {} positional arguments but {} {} given", name.full(),
                                               positional, nargs, was_or_were(nargs)));
    }
    return fail(PyExc_TypeError, format_text("{} takes from {} to {} positional arguments but {} {} given",
                                             name.full(), signature.required, positional, nargs,
                                             was_or_were(nargs)));
  }
  for (Py_ssize_t i = 0; i < nargs; ++i) out[static_cast<std::size_t>(i)] = args[i];
  return {};
}

// Whether the keyword names the parameter. Keywords are nearly always compact ASCII strings,
// compared in place (most differ in length); any other str goes through the interpreter.
bool names_parameter(PyObject* key, std::string_view parameter) {
  if (PyUnicode_Check(key) == 0) return false;
  if (PyUnicode_IS_COMPACT_ASCII(key)) {
    return static_cast<std::size_t>(PyUnicode_GET_LENGTH(key)) == parameter.size() &&
           std::memcmp(PyUnicode_DATA(key), parameter.data(), parameter.size()) == 0;
  }
  // Raises nothing, even for a str that UTF-8 cannot hold, so zero just means no match.
  return PyUnicode_EqualToUTF8AndSize(key, parameter.data(), static_cast<Py_ssize_t>(parameter.size())) != 0;
}

Result<void> take_keyword(const Signature& signature, CallName name, PyObject* key, PyObject* value,
                          Py_ssize_t nargs, std::span<PyObject*> out) {
  for (std::size_t i = 0; i < signature.count; ++i) {
    const std::string_view parameter = signature.parameters[i];
    if (!names_parameter(key, parameter)) continue;
    // The slot is taken either by position (index 0 with nargs 1) or by an earlier keyword of the
    // same name.
    if (static_cast<Py_ssize_t>(i) < nargs || out[i] != nullptr) {
      return fail(PyExc_TypeError, format_text("{} got multiple values for argument '{}'", name.full(), parameter));
    }
    out[i] = value;
    return {};
  }
  // The keyword may be any str, also one that UTF-8 cannot hold, so the interpreter formats it.
  PyErr_Format(PyExc_TypeError, "%s got an unexpected keyword argument '%S'", name.full().c_str(), key);
  return fail_fetched();
}

Result<void> check_required(const Signature& signature, CallName name, std::span<PyObject*> out) {
  std::vector<std::string_view> missing;
  // Required parameters come first in the signature. All the missing ones are gathered so that one
  // message names them together.
  for (std::size_t i = 0; i < signature.required; ++i) {
    if (out[i] == nullptr) missing.push_back(signature.parameters[i]);
  }
  if (missing.empty()) return {};
  std::string message = format_text("{} missing {} required positional {}: ", name.full(), missing.size(),
                                    missing.size() == 1 ? "argument" : "arguments");
  for (std::size_t i = 0; i < missing.size(); ++i) {
    // Two names read "'a' and 'b'", three read "'a', 'b', and 'c'": the comma appears only from
    // three names up.
    if (i > 0) {
      if (missing.size() > 2) message += ',';
      message += i + 1 == missing.size() ? " and " : " ";
    }
    message += format_text("'{}'", missing[i]);
  }
  return fail(PyExc_TypeError, std::move(message));
}

}  // namespace

Result<void> match_arguments(const Signature& signature, CallName name, PyObject* const* args, Py_ssize_t nargs,
                             PyObject* kwnames, std::span<PyObject*> out) {
  // The raw count may carry the vectorcall offset flag in its top bit, which must go before the
  // count is compared or used as an index.
  nargs = PyVectorcall_NARGS(nargs);
  if (auto taken = take_positional(signature, name, args, nargs, out); !taken) return taken;
  const Py_ssize_t keywords = kwnames != nullptr ? PyTuple_GET_SIZE(kwnames) : 0;
  for (Py_ssize_t k = 0; k < keywords; ++k) {
    // Keyword values follow the positional ones in the same array: with nargs 2, the second
    // keyword's value is args[3].
    auto taken = take_keyword(signature, name, PyTuple_GET_ITEM(kwnames, k), args[nargs + k], nargs, out);
    if (!taken) return taken;
  }
  return check_required(signature, name, out);
}

Result<void> match_arguments(const Signature& signature, CallName name, PyObject* args, PyObject* kwargs,
                             std::span<PyObject*> out) {
  const Py_ssize_t nargs = args != nullptr ? PyTuple_GET_SIZE(args) : 0;
  // A null tuple gives nargs 0, so the null pointer is never read.
  PyObject* const* items = args != nullptr ? &PyTuple_GET_ITEM(args, 0) : nullptr;
  if (auto taken = take_positional(signature, name, items, nargs, out); !taken) return taken;
  Py_ssize_t position = 0;
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  // PyDict_Next lends key and value without new references and needs `position` to start at 0.
  while (kwargs != nullptr && PyDict_Next(kwargs, &position, &key, &value) != 0) {
    if (auto taken = take_keyword(signature, name, key, value, nargs, out); !taken) return taken;
  }
  return check_required(signature, name, out);
}

}  // namespace tavlon::py
