#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "book/book_error.h"
#include "book/book_file.h"

namespace tavlon {

// Reads a book file line by line through an 8192-byte buffer; lines end at LF, which belongs
// to the line it ends. A line may be as long as the file.
class LineReader {
 public:
  // `file` is positioned at `start`.
  LineReader(BookFile& file, std::uint64_t start) : file_(file), position_(start) {}

  // The next line into `line`; false at the end of the file.
  BookResult<bool> next(std::string& line);
  // The file offset just after the last line read (where the next one starts).
  std::uint64_t position() const { return position_; }

 private:
  BookFile& file_;
  std::array<char, 8192> buffer_;  // filled by reads, never read before
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t position_;
};

}  // namespace tavlon
