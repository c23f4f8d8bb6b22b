#include "dtype_module.h"

#include "binding/class_def.h"
#include "binding/registry.h"
#include "numpy_rows.h"
#include "types/text_form.h"

#include <array>
#include <string_view>

namespace tavlon::py {
namespace {

struct DtypeSource {
  const char* name;
  const char* expression;
};

// The field names are what the row writers and readers of Board assign and look up; the order is
// that of RowDtype.
constexpr std::array<DtypeSource, 4> DTYPES{{
    {"PackedSfen", "np.dtype([('sfen', np.uint8, 32)])"},
    {"PackedSfenValue",
     "np.dtype([('sfen', np.uint8, 32), ('score', np.int16), ('move', np.uint16), ('game_ply', np.uint16), "
     "('game_result', np.int8), ('padding', np.uint8)])"},
    {"HuffmanCodedPos", "np.dtype([('hcp', np.uint8, 32)])"},
    {"HuffmanCodedPosAndEval",
     "np.dtype([('hcp', np.uint8, 32), ('eval', np.int16), ('bestMove16', np.uint16), ('gameResult', np.int8), "
     "('dummy', np.uint8)])"},
}};

struct NumpyDtypes {
  Ref numpy;
  std::array<Ref, DTYPES.size()> dtypes;
};

// numpy and the four dtypes, evaluated afresh with `np` bound to it; the first failure otherwise.
Result<NumpyDtypes> numpy_dtypes() {
  Result<Ref> numpy = checked(PyImport_ImportModule("numpy"));
  if (!numpy) return std::unexpected(std::move(numpy.error()));
  Result<Ref> scope = checked(PyDict_New());
  if (!scope) return std::unexpected(std::move(scope.error()));
  if (PyDict_SetItemString(scope->get(), "np", numpy->get()) < 0) return fail_fetched();
  NumpyDtypes found{std::move(*numpy), {}};
  for (std::size_t i = 0; i < DTYPES.size(); ++i) {
    Result<Ref> dtype =
        checked(PyRun_String(DTYPES[i].expression, Py_eval_input, scope->get(), scope->get()));
    if (!dtype) return std::unexpected(std::move(dtype.error()));
    found.dtypes[i] = std::move(*dtype);
  }
  return found;
}

// The submodule's __getattr__: rebuilt on every call, so the dtypes appear once numpy can be
// imported even when it could not at import time.
Result<Ref> dtype_getattr(std::string_view name) {
  Result<NumpyDtypes> found = numpy_dtypes();
  if (!found) return fail(PyExc_ImportError, format_text("numpy is required for tavlon.numpy.{}", name));
  for (std::size_t i = 0; i < DTYPES.size(); ++i) {
    if (name == DTYPES[i].name) return std::move(found->dtypes[i]);
  }
  return fail(PyExc_AttributeError, format_text("module 'tavlon.numpy' has no attribute '{}'", name));
}

// Nothing for a failure the module goes on after, without the dtypes or numpy's row facts:
// numpy missing or broken, or an expression failing, raise an Exception. An interrupt that arrived
// meanwhile (KeyboardInterrupt, SystemExit) is the user's: it is returned and ends the import.
Result<void> passed_over(Error error) {
  if (PyType_IsSubtype(reinterpret_cast<PyTypeObject*>(error.type()),
                       reinterpret_cast<PyTypeObject*>(PyExc_Exception)) != 0) {
    return {};
  }
  return std::unexpected(std::move(error));
}

Result<void> add_dtypes(PyObject* submodule) {
  Result<NumpyDtypes> found = numpy_dtypes();
  // Without numpy the lookups go through dtype_getattr.
  if (!found) return passed_over(std::move(found.error()));
  if (auto remembered = remember_numpy_rows(found->numpy.get(), found->dtypes); !remembered) {
    if (auto passed = passed_over(std::move(remembered.error())); !passed) return passed;
  }
  for (std::size_t i = 0; i < DTYPES.size(); ++i) {
    if (auto added = add_to_module(submodule, DTYPES[i].name, std::move(found->dtypes[i])); !added) return added;
  }
  return {};
}

}  // namespace

Result<void> register_dtype_submodule(PyObject* module) {
  constexpr const char* NAME = "dtype";
  Result<Ref> submodule = checked(PyModule_New(NAME));
  if (!submodule) return std::unexpected(std::move(submodule.error()));
  PyObject* dtype = submodule->get();
  if (auto added = add_function<"dtype_getattr(name)", &dtype_getattr>(dtype); !added) return added;
  Result<Ref> getattr = checked(PyObject_GetAttrString(dtype, "dtype_getattr"));
  if (!getattr) return std::unexpected(std::move(getattr.error()));
  if (PyObject_SetAttrString(dtype, "__getattr__", getattr->get()) < 0) return fail_fetched();
  if (auto added = add_dtypes(dtype); !added) return added;
  return add_to_module(module, NAME, std::move(*submodule));
}

}  // namespace tavlon::py
