// The second extension module: native work of the package `tavlon` beyond `_tavlon`'s own
// interface, built from the same core and binding library. Its members take and give
// `_tavlon`'s own objects.
#include "binding/adopted_class.h"
#include "binding/class_def.h"
#include "binding/registry.h"
#include "classes/board/board.h"
#include "classes/move.h"
#include "classes/records/record.h"
#include "ext/csa_hcpe_files.h"
#include "ext/mate_search.h"
#include "ext/record_rows.h"

#include <Python.h>

namespace tavlon::py {
namespace {

Result<void> adopt_module_classes(PyObject*) {
  return adopt_classes<PyBoard, Move, Move32, Record>("_tavlon");
}

// The module's names in the order of its `__all__`: the adopted classes first, as every member
// after them reads or makes their objects.
constexpr Registration REGISTRATIONS[] = {
    adopt_module_classes,
    register_record_rows,
    register_csa_hcpe_files,
    add_class<MateSearcher>,
    add_function<"mate_in(board, plies, nodes=None)", &mate_in>,
};

PyModuleDef module_definition = stateless_module_definition("_tavlon_ext");

}  // namespace
}  // namespace tavlon::py

PyMODINIT_FUNC PyInit__tavlon_ext() {
  return tavlon::py::run_entry(
      [] { return tavlon::py::create_module(tavlon::py::module_definition, tavlon::py::REGISTRATIONS); });
}
