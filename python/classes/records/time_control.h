#pragma once

#include "binding/class_table.h"
#include "binding/error.h"
#include "records/time_control.h"

#include <Python.h>

#include <optional>

namespace tavlon::py {

template <>
struct PyClass<TimeControl> {
  static constexpr const char* name = "TimeControl";
  static ClassRecord& record();
};

// A time control in any form a caller may hold: None (no time control), a TimeControl, a spec
// text such as "600+30+0", or a dict of the three fields (a missing one is 0, other keys are
// ignored). Its messages carry no prefix; callers raise them unchanged.
Result<std::optional<TimeControl>> extract_time_control(PyObject* object);

// {"base_seconds": ..., "byoyomi_seconds": ..., "increment_seconds": ...}, in this order.
Result<Ref> time_control_to_dict(const TimeControl& value);

}  // namespace tavlon::py
