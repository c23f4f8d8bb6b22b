#include "training/file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <format>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tavlon {
namespace {

std::unexpected<IoError> last_error() { return std::unexpected(IoError{errno}); }

// Writes everything, retrying short writes and interruptions.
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

std::expected<int, IoError> create_file(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0) return last_error();
  return descriptor;
}

}  // namespace

std::string to_string(const IoError& error) { return std::format("{} (os error {})", std::strerror(error.code), error.code); }

std::expected<Bytes, IoError> read_whole_file(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return last_error();
  Bytes bytes;
  std::expected<Bytes, IoError> result;
  for (;;) {
    std::uint8_t chunk[65536];
    const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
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
  ::close(descriptor);
  return result;
}

std::expected<void, IoError> write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  const auto descriptor = create_file(path);
  if (!descriptor) return std::unexpected(descriptor.error());
  auto written = write_all(*descriptor, bytes);
  if (::close(*descriptor) != 0 && written) written = last_error();
  return written;
}

std::expected<BufferedFileWriter, IoError> BufferedFileWriter::create(const std::string& path) {
  return create_file(path).transform([](int descriptor) { return BufferedFileWriter(descriptor); });
}

BufferedFileWriter::BufferedFileWriter(BufferedFileWriter&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), buffer_(std::move(other.buffer_)) {}

BufferedFileWriter::~BufferedFileWriter() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::expected<void, IoError> BufferedFileWriter::write(std::span<const std::uint8_t> bytes) {
  if (buffer_.size() + bytes.size() > CAPACITY) {
    if (auto flushed = flush(); !flushed) return flushed;
  }
  // A write larger than the buffer goes straight to the file.
  if (bytes.size() >= CAPACITY) return write_all(descriptor_, bytes);
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  return {};
}

std::expected<void, IoError> BufferedFileWriter::flush() {
  auto written = write_all(descriptor_, buffer_);
  buffer_.clear();
  return written;
}

}  // namespace tavlon
