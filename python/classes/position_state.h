/*
 * Declares the Python class of PositionState, without the read_only mark because its setters
 * change it.
 */
#pragma once

#include "binding/class_table.h"
#include "board/position/position_state.h"

namespace tavlon::py {

template <>
struct PyClass<PositionState> {
  static constexpr const char* name = "PositionState";
  static ClassRecord& record();
};

}  // namespace tavlon::py
