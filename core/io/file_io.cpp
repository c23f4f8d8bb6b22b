#include "io/file_io.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "types/text_form.h"

namespace tavlon {
namespace {

std::unexpected<IoError> last_error() { return std::unexpected(IoError{errno}); }

// The operating system takes the path up to its first NUL; such a path names another file.
bool has_nul(const std::string& path) { return path.find('\0') != std::string::npos; }

}  // namespace

std::string os_error_text(int error_number) {
  return format_text("{} (os error {})", std::generic_category().message(error_number), error_number);
}

std::string to_string(const IoError& error) { return os_error_text(error.code); }

std::expected<int, IoError> open_for_reading(const std::string& path) {
  if (has_nul(path)) return std::unexpected(IoError{EINVAL});
  int descriptor = -1;
  do {
    descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return last_error();
  // A directory opens but cannot be read; refuse it here with the system's own text.
  struct stat info {};
  if (::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(descriptor);
    return std::unexpected(IoError{EISDIR});
  }
  return descriptor;
}

std::expected<int, IoError> create_for_writing(const std::string& path) {
  if (has_nul(path)) return std::unexpected(IoError{EINVAL});
  int descriptor = -1;
  do {
    descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return last_error();
  return descriptor;
}

std::expected<void, IoError> write_all(int descriptor, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

std::expected<std::vector<std::uint8_t>, IoError> read_whole_file(const std::string& path) {
  const auto descriptor = open_for_reading(path);
  if (!descriptor) return std::unexpected(descriptor.error());
  std::vector<std::uint8_t> bytes;
  std::expected<std::vector<std::uint8_t>, IoError> result;
  for (;;) {
    std::uint8_t chunk[65536];
    const ssize_t count = ::read(*descriptor, chunk, sizeof chunk);
    if (count < 0) {
      if (errno == EINTR) continue;
      result = last_error();
      break;
    }
    if (count == 0) {
      result = std::move(bytes);
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + count);
  }
  ::close(*descriptor);
  return result;
}

bool read_regular_file(const std::string& path, std::uint64_t limit, std::string& bytes) {
  if (has_nul(path)) return false;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return false;
  struct stat info {};
  bool read_whole = false;
  // Linux reads at most some 2 GiB at once, at the end of a file or not.
  constexpr std::uint64_t MOST_AT_ONCE = std::uint64_t{1} << 30;
  if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uint64_t>(info.st_size) <= std::min(limit, MOST_AT_ONCE)) {
    // The size and one byte more: a regular file gives fewer only at its end, so the one read
    // ends at the end unless the file grew.
    const auto asked = static_cast<std::size_t>(info.st_size) + 1;
    bytes.resize(asked);
    const ssize_t count = ::read(descriptor, bytes.data(), asked);
    read_whole = count >= 0 && static_cast<std::size_t>(count) < asked;
    bytes.resize(read_whole ? static_cast<std::size_t>(count) : 0);
  }
  ::close(descriptor);
  return read_whole;
}

std::expected<void, IoError> write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  const auto descriptor = create_for_writing(path);
  if (!descriptor) return std::unexpected(descriptor.error());
  auto written = write_all(*descriptor, bytes);
  if (::close(*descriptor) != 0 && written) written = last_error();
  return written;
}

}  // namespace tavlon
