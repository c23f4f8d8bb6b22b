#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "io/file_io.h"
#include "training/byte_io.h"

namespace tavlon {

// A file created or truncated for writing, written through a buffer of 8192 bytes; what was
// written before a failure stays in the file.
class BufferedFileWriter {
 public:
  static std::expected<BufferedFileWriter, IoError> create(const std::string& path);
  BufferedFileWriter(BufferedFileWriter&& other) noexcept;
  BufferedFileWriter& operator=(BufferedFileWriter&&) = delete;
  ~BufferedFileWriter();

  std::expected<void, IoError> write(std::span<const std::uint8_t> bytes);
  std::expected<void, IoError> flush();

 private:
  explicit BufferedFileWriter(int descriptor) : descriptor_(descriptor) {}

  static constexpr std::size_t CAPACITY = 8192;
  int descriptor_;
  Bytes buffer_;
};

}  // namespace tavlon
