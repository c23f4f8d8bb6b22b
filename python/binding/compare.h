#pragma once

#include "binding/class_table.h"
#include "binding/convert.h"
#include "binding/error.h"
#include "types/text_form.h"

#include <Python.h>

#include <cstdint>
#include <optional>
#include <type_traits>

namespace tavlon::py {

// The refusal of an ordering operator: most classes share one text, some name themselves.
enum class OrderingText { Shared, ClassNamed };

// Marks a class whose instances compare with instances of the class only, never with integers.
struct NoIntegers {};

// Equality of a value class. The other operand is read before the operator is looked at: an
// instance of the class gives its key, an integer that fits `Integer` gives itself, anything
// else is "unsupported comparison for {Class}" (the conversion's own error is dropped). Only
// then are the ordering operators refused.
template <RecordedClass Native, class Integer, auto key, OrderingText text>
Result<bool> compare_by_value(const Native& self, PyObject* other, int op) {
  // Keys and integers are at most 32 bits wide, so one signed 64-bit domain holds both.
  std::optional<std::int64_t> theirs;
  if (auto instance = extract_ref<Native>(other)) {
    theirs = key(instance->value());
  } else if constexpr (!std::is_same_v<Integer, NoIntegers>) {
    if (auto number = FromPython<Integer>::convert(other)) theirs = *number;
  }
  if (!theirs) return fail(PyExc_TypeError, format_text("unsupported comparison for {}", PyClass<Native>::name));
  const std::int64_t mine = key(self);
  if (op == Py_EQ) return mine == *theirs;
  if (op == Py_NE) return mine != *theirs;
  if constexpr (text == OrderingText::Shared) {
    return fail(PyExc_TypeError, "comparison only supports == and !=");
  } else {
    return fail(PyExc_TypeError, format_text("{} only supports == and !=", PyClass<Native>::name));
  }
}

// Equality of a class whose instances compare only with each other: another operand is simply
// unequal, and the ordering operators are refused whatever the other operand is.
template <RecordedClass Native>
Result<bool> compare_with_own_class(const Native& self, PyObject* other, int op) {
  if (op != Py_EQ && op != Py_NE) {
    return fail(PyExc_TypeError, format_text("{} only supports == and !=", PyClass<Native>::name));
  }
  auto instance = extract_ref<Native>(other);
  const bool equal = instance && self == instance->value();
  return op == Py_EQ ? equal : !equal;
}

}  // namespace tavlon::py
