#pragma once

#include "binding/class_table.h"
#include "records/record.h"

namespace tavlon::py {

// A SpecialMoveEntry holds a terminal entry (kind, result, raw text) with its annotation.
template <>
struct PyClass<AnnotatedSpecial> {
  static constexpr const char* name = "SpecialMoveEntry";
  static ClassRecord& record();
};

}  // namespace tavlon::py
