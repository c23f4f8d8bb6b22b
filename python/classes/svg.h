#pragma once

#include "binding/class_table.h"

#include <string>

namespace tavlon::py {

// One complete SVG document of a position.
struct Svg {
  std::string document;
};

template <>
struct PyClass<Svg> {
  static constexpr const char* name = "Svg";
  static constexpr bool read_only = true;
  static ClassRecord& record();
};

}  // namespace tavlon::py
