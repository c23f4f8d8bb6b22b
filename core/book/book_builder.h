#pragma once

#include <cstdint>
#include <string>

#include "book/book_error.h"
#include "book/book_key.h"
#include "book/memory_book.h"
#include "book/static_book.h"

namespace tavlon {

// Collects book moves; offers insertions but no lookups, and hands its collection over whole.
class BookBuilder {
 public:
  void insert(BookKey key, const BookMove& move) { book_.insert_move(key, move); }

  // Everything collected, lists in insertion order; the builder is left empty and usable.
  MemoryBook into_memory() { return MemoryBook(book_.take()); }
  // The same with each key's moves ordered by sort_book_moves.
  StaticBook build_static();

 private:
  MemoryBook book_;
};

}  // namespace tavlon
