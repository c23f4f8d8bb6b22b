#pragma once

#include <initializer_list>

#include "types/bitboard.h"

namespace tavlon::test {

// A bitboard written out as its squares, for expected values in tests.
inline Bitboard squares(std::initializer_list<Square> list) {
  Bitboard bb;
  for (Square sq : list) bb.set(sq);
  return bb;
}

}  // namespace tavlon::test
