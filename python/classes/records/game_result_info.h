/*
 * Declares the Python class of GameResultInfo and the accessor of its record.
 */
#pragma once

#include "binding/class_table.h"
#include "records/result_info.h"

namespace tavlon::py {

template <>
struct PyClass<GameResultInfo> {
  static constexpr const char* name = "GameResultInfo";
  static ClassRecord& record();
};

}  // namespace tavlon::py
