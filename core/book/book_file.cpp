#include "book/book_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace tavlon {

namespace {

// The operating system takes the path up to its first NUL; such a path names another file.
bool has_nul(const std::string& path) { return path.find('\0') != std::string::npos; }

}  // namespace

BookResult<BookFile> BookFile::open(const std::string& path) {
  if (has_nul(path)) return book_failure(BookError::io(EINVAL));
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return book_failure(BookError::io(errno));
  // A directory opens but cannot be read; refuse it here with the system's own text.
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return book_failure(BookError::io(EISDIR));
  }
  return BookFile(fd);
}

BookFile::~BookFile() {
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
    if (errno != EINTR) return book_failure(BookError::io(errno));
  }
}

BookResult<void> BookFile::read_exact(char* buffer, std::size_t count) {
  while (count > 0) {
    BookResult<std::size_t> got = read_some(buffer, count);
    if (!got) return book_failure(std::move(got.error()));
    if (*got == 0) return book_failure(BookError::io_text("failed to fill whole buffer"));
    buffer += *got;
    count -= *got;
  }
  return {};
}

BookResult<void> BookFile::seek(std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    return book_failure(BookError::io(EINVAL));
  }
  offset_ = offset;
  return {};
}

BookResult<void> BookFile::seek_relative(std::int64_t offset) {
  const std::uint64_t target = offset_ + static_cast<std::uint64_t>(offset);
  if (offset < 0 ? target > offset_ : target < offset_) return book_failure(BookError::io(EINVAL));
  return seek(target);
}

BookResult<std::string> read_whole_file(const std::string& path) {
  BookResult<BookFile> file = BookFile::open(path);
  if (!file) return book_failure(std::move(file.error()));
  BookResult<std::uint64_t> size = file->size();
  if (!size) return book_failure(std::move(size.error()));
  std::string bytes;
  // The reported size is only a hint: the file is read to its end whatever it is now.
  bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*size, std::numeric_limits<std::size_t>::max())));
  char chunk[65536];
  for (;;) {
    BookResult<std::size_t> got = file->read_some(chunk, sizeof chunk);
    if (!got) return book_failure(std::move(got.error()));
    if (*got == 0) return bytes;
    bytes.append(chunk, *got);
  }
}

BookResult<void> write_whole_file(const std::string& path, std::string_view bytes) {
  if (has_nul(path)) return book_failure(BookError::io(EINVAL));
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return book_failure(BookError::io(errno));
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return book_failure(BookError::io(error));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::close(fd) != 0) return book_failure(BookError::io(errno));
  return {};
}

}  // namespace tavlon
