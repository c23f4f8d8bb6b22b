/*
 * Groups a position's validation issues into one comparable value and declares how it and a single
 * issue appear as read-only Python classes.
 */
#pragma once

#include "binding/class_table.h"
#include "board/position/validation.h"

#include <vector>

namespace tavlon::py {

// Every issue of one position, in the order validation found them.
struct ValidationReport {
  std::vector<ValidationIssue> issues;

  // Two reports are equal only when they hold equal issues in the same order.
  friend bool operator==(const ValidationReport&, const ValidationReport&) = default;
};

template <>
struct PyClass<ValidationIssue> {
  static constexpr const char* name = "ValidationIssue";
  static constexpr bool read_only = true;
  static ClassRecord& record();
};

template <>
struct PyClass<ValidationReport> {
  static constexpr const char* name = "ValidationReport";
  static constexpr bool read_only = true;
  static ClassRecord& record();
};

}  // namespace tavlon::py
