/*
 * Reads a book file through a POSIX descriptor and an offset kept in the object, turning failures
 * into BookError values. Within the class read_some does all the reading and moves the offset
 * forward; read_exact loops over it, and the seeks only set where the next read starts. The two
 * free functions work by path on whole files and need no BookFile.
 */
#include "book/book_file.h"

#include "io/file_io.h"

#include <span>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace tavlon {


BookResult<BookFile> BookFile::open(const std::string& path) {
  const auto descriptor = open_for_reading(path);
  if (!descriptor) return book_failure(BookError::io(descriptor.error().code));
  return BookFile(*descriptor);
}

BookFile::~BookFile() {
  // A moved-from object holds -1, so only the last owner closes the descriptor.
  if (fd_ >= 0) ::close(fd_);
}

BookResult<std::uint64_t> BookFile::size() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return book_failure(BookError::io(errno));
  return static_cast<std::uint64_t>(info.st_size);
}

BookResult<std::size_t> BookFile::read_some(char* buffer, std::size_t count) {
  for (;;) {
    const ssize_t got = ::pread(fd_, buffer, count, static_cast<off_t>(offset_));
    if (got >= 0) {
      offset_ += static_cast<std::uint64_t>(got);
      return static_cast<std::size_t>(got);
    }
    // A signal that interrupts the call before any byte arrives gives EINTR; offset_ has not
    // moved, so the same read is repeated.
    if (errno != EINTR) return book_failure(BookError::io(errno));
  }
}

BookResult<void> BookFile::read_exact(char* buffer, std::size_t count) {
  while (count > 0) {
    BookResult<std::size_t> got = read_some(buffer, count);
    if (!got) return book_failure(std::move(got.error()));
    // On this failure offset_ stays past the bytes already read.
    if (*got == 0) return book_failure(BookError::io_text("failed to fill whole buffer"));
    buffer += *got;
    count -= *got;
  }
  return {};
}

BookResult<void> BookFile::seek(std::uint64_t offset) {
  // pread takes a signed off_t, so a larger value must not reach its cast. An offset past the end
  // of the file is accepted, and the next read there returns 0.
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    return book_failure(BookError::io(EINVAL));
  }
  offset_ = offset;
  return {};
}

BookResult<void> BookFile::seek_relative(std::int64_t offset) {
  // Unsigned addition wraps, so a negative offset subtracts: from 100, -30 gives 70, while -200
  // wraps to a value above 100 and is refused.
  const std::uint64_t target = offset_ + static_cast<std::uint64_t>(offset);
  if (offset < 0 ? target > offset_ : target < offset_) return book_failure(BookError::io(EINVAL));
  return seek(target);
}

BookResult<std::string> read_book_file(const std::string& path) {
  auto bytes = read_whole_file(path);
  if (!bytes) return book_failure(BookError::io(bytes.error().code));
  return std::string(bytes->begin(), bytes->end());
}

BookResult<void> write_book_file(const std::string& path, std::string_view bytes) {
  const auto written =
      write_whole_file(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!written) return book_failure(BookError::io(written.error().code));
  return {};
}

}  // namespace tavlon
