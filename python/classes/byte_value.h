#pragma once

#include "binding/error.h"
#include "binding/signature.h"

#include <Python.h>

#include <cstdint>
#include <optional>

// The shared rules of the one-byte value classes (Color, PieceType, Piece, Square).
namespace tavlon::py {

// Other members can store any byte (a Move's destination up to 127, a mirrored NONE at 247);
// wherever the byte becomes a Python int it is read as a signed 8-bit number.
template <class Byte>
std::int8_t signed_byte(const Byte& value) {
  return static_cast<std::int8_t>(value);
}

// The constructors: None gives `none`; a number is tested as an unsigned byte (so every
// negative number fails) by `valid`.
template <class Byte, Byte none, bool (*valid)(std::uint8_t), FixedString message>
Result<Byte> byte_from_argument(std::optional<std::int8_t> value) {
  if (!value) return none;
  const auto byte = static_cast<std::uint8_t>(*value);
  if (!valid(byte)) return fail(PyExc_ValueError, message.chars);
  return static_cast<Byte>(byte);
}

}  // namespace tavlon::py
