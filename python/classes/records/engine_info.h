#pragma once

#include "binding/class_table.h"
#include "binding/error.h"
#include "records/engine_info.h"

#include <Python.h>

namespace tavlon::py {

template <>
struct PyClass<EngineInfo> {
  static constexpr const char* name = "EngineInfo";
  static ClassRecord& record();
};

// An EngineInfo (copied) or a dict with the keys "eval", "depth", "nodes", "seldepth" and
// "extras"; in strict mode any other key is refused, else ignored. The caller handles None.
Result<EngineInfo> extract_engine_info(PyObject* object, bool strict);

// A dict of str keys to str, int, float or bool values.
Result<decltype(EngineInfo::extras)> extract_engine_extras(PyObject* object);
Result<EngineExtraValue> extract_extra_value(PyObject* object);

// A new dict of every extra, in no defined order.
Result<Ref> extras_to_dict(const decltype(EngineInfo::extras)& extras);

}  // namespace tavlon::py
