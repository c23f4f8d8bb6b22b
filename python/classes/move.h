#pragma once

#include "binding/class_table.h"
#include "types/moves.h"

namespace tavlon::py {

template <>
struct PyClass<Move> {
  static constexpr const char* name = "Move";
  static ClassRecord& record();
};

template <>
struct PyClass<Move32> {
  static constexpr const char* name = "Move32";
  static ClassRecord& record();
};

}  // namespace tavlon::py
