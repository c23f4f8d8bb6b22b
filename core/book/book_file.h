#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "book/book_error.h"

namespace tavlon {

// A book file opened for reading by path, closed when it goes. Every failure is BookError Io
// with the system's text.
class BookFile {
 public:
  static BookResult<BookFile> open(const std::string& path);

  BookFile(BookFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), offset_(other.offset_) {}
  BookFile& operator=(BookFile&& other) noexcept {
    std::swap(fd_, other.fd_);
    std::swap(offset_, other.offset_);
    return *this;
  }
  BookFile(const BookFile&) = delete;
  BookFile& operator=(const BookFile&) = delete;
  ~BookFile();

  // The size the file system reports now.
  BookResult<std::uint64_t> size() const;
  // Up to `count` bytes from the current position; 0 only at the end of the file.
  BookResult<std::size_t> read_some(char* buffer, std::size_t count);
  // Exactly `count` bytes; a file that ends first is Io "failed to fill whole buffer".
  BookResult<void> read_exact(char* buffer, std::size_t count);
  // Moving the position costs no system call: reads say where they start.
  BookResult<void> seek(std::uint64_t offset);
  BookResult<void> seek_relative(std::int64_t offset);

 private:
  explicit BookFile(int fd) : fd_(fd) {}

  int fd_;
  std::uint64_t offset_ = 0;
};

// The whole content of a book file, and a book file created or replaced with the bytes.
BookResult<std::string> read_book_file(const std::string& path);
BookResult<void> write_book_file(const std::string& path, std::string_view bytes);

}  // namespace tavlon
