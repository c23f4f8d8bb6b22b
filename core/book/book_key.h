#pragma once

#include <cstdint>
#include <vector>

#include "book/book_error.h"
#include "board/position/position.h"
#include "types/moves.h"

namespace tavlon {

// The key that books store a position under: board key XOR hand key, so the ply plays no part.
struct BookKey {
  std::uint64_t value = 0;

  friend constexpr bool operator==(BookKey, BookKey) = default;
};

// One book move; nothing about it is checked when it is made.
struct BookMove {
  Move move;
  std::int16_t score = 0;
  std::uint16_t depth = 0;

  friend constexpr bool operator==(const BookMove&, const BookMove&) = default;
};

// The answer of a lookup by key: the key's moves in the order the book holds them.
struct BookEntry {
  BookKey key;
  std::vector<BookMove> moves;
};

inline BookKey book_key(const Position& position) { return BookKey{position.key()}; }

// The key of the position after `move`, computed from the key tables without making the move
// and without checking it. A move whose squares or dropped piece fall outside the tables is
// refused with InvalidData.
BookResult<BookKey> book_key_after(const Position& position, Move move);

}  // namespace tavlon
