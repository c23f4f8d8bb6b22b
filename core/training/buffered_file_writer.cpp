#include "training/buffered_file_writer.h"

#include <unistd.h>
#include <utility>

namespace tavlon {

std::expected<BufferedFileWriter, IoError> BufferedFileWriter::create(const std::string& path) {
  return create_for_writing(path).transform([](int descriptor) { return BufferedFileWriter(descriptor); });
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
