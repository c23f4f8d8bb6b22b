/*
 * Gives four move types a Python class each, holding the class name, a read-only mark and the
 * accessor of the class record.
 */
#pragma once

#include "binding/class_table.h"
#include "types/moves.h"

#include <cstdint>

namespace tavlon::py {

// The Apery move forms as values of their own, so that each has its class.
struct AperyMove {
  // A struct of its own type, since PyClass is chosen by C++ type and a bare uint16_t would be the
  // same type as any other 16-bit number.
  std::uint16_t raw;
};
struct AperyMove32 {
  std::uint32_t raw;
};

template <>
struct PyClass<Move> {
  static constexpr const char* name = "Move";
  static constexpr bool read_only = true;
  static ClassRecord& record();
};

template <>
struct PyClass<Move32> {
  static constexpr const char* name = "Move32";
  static constexpr bool read_only = true;
  static ClassRecord& record();
};

template <>
struct PyClass<AperyMove> {
  static constexpr const char* name = "AperyMove";
  static constexpr bool read_only = true;
  static ClassRecord& record();
};

template <>
struct PyClass<AperyMove32> {
  static constexpr const char* name = "AperyMove32";
  static constexpr bool read_only = true;
  static ClassRecord& record();
};

}  // namespace tavlon::py
