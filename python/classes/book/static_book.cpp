/*
 * Makes StaticBook usable from Python by wrapping each of its operations in a small free function
 * and binding those functions in one class record. A book is built from bytes, a file or a
 * MemoryBook, and leaves again as bytes or a file, both made by to_bytes. Outcomes of loading and
 * writing go through book_result before they reach Python.
 */
#include "binding/class_def.h"
#include "book/book_file.h"
#include "classes/book/book_classes.h"
#include "converters.h"
#include "types/text_form.h"

#include <optional>
#include <string>

namespace tavlon::py {
namespace {

Result<StaticBook> from_bytes(ByteData data) { return book_result(StaticBook::from_bytes(data.bytes)); }

Result<StaticBook> from_file(std::string path) {
  // A failed read skips the parse, so read and parse errors both leave through this one
  // book_result call.
  return book_result(read_book_file(path).and_then([](const std::string& bytes) { return StaticBook::from_bytes(bytes); }));
}

StaticBook from_memory_book(const MemoryBook& book) { return StaticBook::from_memory_book(book.map()); }

Result<Ref> to_bytes(const StaticBook& book) {
  const std::string bytes = book.to_bytes();
  // The explicit size keeps zero bytes inside the data, and Python copies the buffer before the
  // local string is destroyed.
  return checked(PyBytes_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size())));
}

Result<void> write_file(const StaticBook& book, std::string path) {
  return book_result(write_book_file(path, book.to_bytes()));
}

std::optional<BookEntry> get(const StaticBook& book, const BookKey& key) {
  const auto moves = book.find(key);
  if (!moves) return std::nullopt;
  // The moves are copied into a vector that the entry owns.
  return BookEntry{key, std::vector<BookMove>(moves->begin(), moves->end())};
}

bool contains(const StaticBook& book, const BookKey& key) { return book.find(key).has_value(); }
std::size_t length(const StaticBook& book) { return book.size(); }
std::string repr(const StaticBook& book) { return format_text("StaticBook(len={})", book.size()); }

}  // namespace

ClassRecord& PyClass<StaticBook>::record() {
  // Built on the first call; later calls return the same record.
  static ClassRecord record(ClassDef<StaticBook>()
                                .classmethod<"from_bytes($cls, data)", &from_bytes>()
                                .classmethod<"from_file($cls, path)", &from_file>()
                                .classmethod<"from_memory_book($cls, book)", &from_memory_book>()
                                .method<"to_bytes($self)", &to_bytes>()
                                .method<"write_file($self, path)", &write_file>()
                                .method<"get($self, key)", &get>()
                                .method<"contains($self, key)", &contains>()
                                .len<&length>()
                                .repr<&repr>()
                                .spec());
  return record;
}

}  // namespace tavlon::py
