#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "book/book_error.h"
#include "book/yaneuraou/book_entry.h"
#include "book/yaneuraou/ordering.h"

namespace tavlon {

// A YaneuraOu DB text book: the path, the file size taken at opening and the ordering state.
// The file is never loaded: every lookup opens it again and reads only what it needs (a bad line
// met after a seek makes it count the lines before, to name the line). Neither the size nor the
// ordering follow later changes of the file.
class YaneuraOuBook {
 public:
  static constexpr std::uint64_t OPENING_ROW_LIMIT = 10000;

  // Takes the size, then checks the ordering of the first 10000 rows (a file of no more rows is
  // checked whole); an unsorted file or an unsupported header still gives a book.
  static BookResult<YaneuraOuBook> open(std::string path);

  // Checks the whole file; on success the outcome replaces the stored state.
  BookResult<YaneuraOuOrdering> validate_full();

  // By the stored state: binary search when the whole file is known to be sorted, else the
  // refusal of that state.
  BookResult<std::optional<YaneuraOuBookEntry>> lookup_sfen(std::string_view sfen) const;
  BookResult<std::optional<YaneuraOuBookEntry>> lookup_sfen_sorted(std::string_view sfen) const;
  // The first entry with the query's key, reading from the start; whatever the stored state.
  BookResult<std::optional<YaneuraOuBookEntry>> lookup_sfen_by_scan(std::string_view sfen) const;

  const YaneuraOuOrdering& ordering() const { return ordering_; }
  std::uint64_t file_size() const { return file_size_; }

 private:
  YaneuraOuBook(std::string path, YaneuraOuOrdering ordering, std::uint64_t file_size)
      : path_(std::move(path)), ordering_(std::move(ordering)), file_size_(file_size) {}

  std::string path_;
  YaneuraOuOrdering ordering_;
  std::uint64_t file_size_;
};

}  // namespace tavlon
