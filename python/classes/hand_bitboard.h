/*
 * Declares the Python class names of Hand and Bitboard and the functions that return their class
 * records.
 */
#pragma once

#include "binding/class_table.h"
#include "types/bitboard.h"
#include "types/hand.h"

namespace tavlon::py {

template <>
struct PyClass<Hand> {
  static constexpr const char* name = "Hand";
  static ClassRecord& record();
};

template <>
struct PyClass<Bitboard> {
  static constexpr const char* name = "Bitboard";
  static ClassRecord& record();
};

}  // namespace tavlon::py
