#include "book/book_builder.h"

namespace tavlon {

StaticBook BookBuilder::build_static() {
  BookMap map = book_.take();
  for (auto& [key, moves] : map) sort_book_moves(moves);
  return StaticBook::from_memory_book(map);
}

}  // namespace tavlon
