/*
 * Wraps a book held in memory that Python can fill move by move and query by key. get and contains
 * both rest on book.find, where a null pointer means that the key is absent.
 */
#include "binding/class_def.h"
#include "classes/book/book_classes.h"
#include "types/text_form.h"

#include <optional>
#include <string>

namespace tavlon::py {
namespace {

MemoryBook make_memory_book() { return MemoryBook(); }

// Moves for the same key are kept together in one vector, the one find returns. The move is not
// compared with the key's position.
void insert_move(MemoryBook& book, const BookKey& key, const BookMove& book_move) { book.insert_move(key, book_move); }

std::optional<BookEntry> get(const MemoryBook& book, const BookKey& key) {
  const std::vector<BookMove>* moves = book.find(key);
  // A missing key is an ordinary answer and not an error, and the test must come before the
  // pointer is dereferenced below.
  if (moves == nullptr) return std::nullopt;
  return BookEntry{key, *moves};
}

bool contains(const MemoryBook& book, const BookKey& key) { return book.find(key) != nullptr; }
std::size_t length(const MemoryBook& book) { return book.size(); }
std::string repr(const MemoryBook& book) { return format_text("MemoryBook(len={})", book.size()); }

}  // namespace

ClassRecord& PyClass<MemoryBook>::record() {
  // The book has a public constructor, so it can be filled directly without a BookBuilder.
  static ClassRecord record(ClassDef<MemoryBook>()
                                .constructor<"MemoryBook()", &make_memory_book>()
                                .method<"insert_move($self, key, book_move)", &insert_move>()
                                .method<"get($self, key)", &get>()
                                .method<"contains($self, key)", &contains>()
                                .len<&length>()
                                .repr<&repr>()
                                .spec());
  return record;
}

}  // namespace tavlon::py
