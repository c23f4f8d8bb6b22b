#pragma once

#include <cstdint>
#include <string>

#include "book/book_error.h"
#include "book/book_key.h"
#include "book/memory_book.h"
#include "book/static_book.h"
#include "records/record.h"

namespace tavlon {

// Collects book moves; offers insertions but no lookups, and hands its collection over whole.
class BookBuilder {
 public:
  void insert(BookKey key, const BookMove& move) { book_.insert_move(key, move); }

  // Walks every node of the record depth-first (main continuation first, then the variations)
  // and adds each move under the key of the position before it, with the node's engine eval and
  // depth or else the defaults. An illegal move ends the walk ("traversal failed: illegal move at
  // node {} (ply {})"); the moves added before it stay.
  BookResult<void> extend_from_game_record(const Record& record, std::int16_t default_score,
                                           std::uint16_t default_depth);

  // Everything collected, lists in insertion order; the builder is left empty and usable.
  MemoryBook into_memory() { return MemoryBook(book_.take()); }
  // The same with each key's moves ordered by sort_book_moves.
  StaticBook build_static();

 private:
  MemoryBook book_;
};

}  // namespace tavlon
