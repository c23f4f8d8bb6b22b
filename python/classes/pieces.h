#pragma once

#include "binding/class_table.h"
#include "types/color.h"
#include "types/piece.h"
#include "types/square.h"

namespace tavlon::py {

template <>
struct PyClass<Color> {
  static constexpr const char* name = "Color";
  static constexpr bool read_only = true;
  static ClassRecord& record();
};

template <>
struct PyClass<PieceType> {
  static constexpr const char* name = "PieceType";
  static constexpr bool read_only = true;
  static ClassRecord& record();
};

template <>
struct PyClass<Piece> {
  static constexpr const char* name = "Piece";
  static constexpr bool read_only = true;
  static ClassRecord& record();
};

template <>
struct PyClass<Square> {
  static constexpr const char* name = "Square";
  static constexpr bool read_only = true;
  static ClassRecord& record();
};

// The square with its file mirrored (file f becomes 8 - f, rank kept) and the square seen from
// the other side (80 - s), computed on the stored byte read as a signed number and taken modulo
// 256, so they are defined for every byte: NONE gives 247 and 255.
Square mirror_file(Square square);
Square flip_side(Square square);

}  // namespace tavlon::py
