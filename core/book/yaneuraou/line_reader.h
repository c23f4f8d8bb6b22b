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
  LineReader(BookFile& file, std::uint64_t start) : file_(file), start_(start), position_(start) {}

  // The next line into `line`; false at the end of the file.
  BookResult<bool> next(std::string& line);
  // The file offset just after the last line read (where the next one starts).
  std::uint64_t position() const { return position_; }

  // The last line's number in the file when the reading began at the start of the file, else 0:
  // elsewhere the number is not known without counting the lines before the start.
  std::uint64_t known_line_number() const { return start_ == 0 ? lines_read_ : 0; }
  // The last line's number in the file, counting the line ends before the start when the reading
  // began elsewhere; the reading then goes on where it was.
  BookResult<std::uint64_t> line_number_in_file();

 private:
  BookFile& file_;
  std::array<char, 8192> buffer_;  // filled by reads, never read before
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t start_;
  std::uint64_t position_;
  std::uint64_t lines_read_ = 0;
};

}  // namespace tavlon
