#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_error.h"
#include "book/book_key.h"
#include "book/memory_book.h"

namespace tavlon {

// The immutable book: every key once, ascending, with its moves in one flat array, answered by
// binary search. Its file image ("TAVLONBK", little-endian):
//   magic 8 | version u16 = 1 | flags u16 = 3 | key width u8 = 8 | reserved u8 | n u32 | m u32
//   | n keys u64 | n + 1 offsets u32 | m moves (move u16, score i16, depth u16)
class StaticBook {
 public:
  // An empty book.
  StaticBook() = default;

  // Validates a file image completely before anything is trusted; nothing is reserved beyond
  // what the data can supply.
  static BookResult<StaticBook> from_bytes(std::string_view bytes);
  // Keys ascending, each key's moves in their stored order.
  static StaticBook from_memory_book(const BookMap& map);

  std::string to_bytes() const;

  // The key's moves, or nothing when the key is absent; a key with an empty range is present.
  std::optional<std::span<const BookMove>> find(BookKey key) const;
  std::size_t size() const { return keys_.size(); }

  friend bool operator==(const StaticBook&, const StaticBook&) = default;

 private:
  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> offsets_{0};
  std::vector<BookMove> moves_;
};

// Orders one key's moves: score descending, then depth descending, then move value ascending;
// the sort is stable.
void sort_book_moves(std::vector<BookMove>& moves);

}  // namespace tavlon
