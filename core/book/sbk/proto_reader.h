#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "book/book_error.h"
#include "book/book_file.h"
#include "text/utf8_validation.h"

namespace tavlon {

// The two sources a protocol-buffers message body is read from. Both count the bytes consumed
// and know their limit (the file size, the buffer size); read_byte and take serve the bytes,
// advance moves past bytes the caller has checked against the limit.

// An in-memory message body.
class BufferProtoSource {
 public:
  explicit BufferProtoSource(std::string_view data) : data_(data) {}

  std::uint64_t position() const { return pos_; }
  std::uint64_t limit() const { return data_.size(); }
  BookResult<std::uint8_t> read_byte();
  BookResult<void> advance(std::uint64_t count) {
    pos_ += static_cast<std::size_t>(count);
    return {};
  }
  BookResult<std::string> take(std::uint64_t count);
  // The next `count` bytes in place (a submessage), checked against the limit by the caller.
  std::string_view take_view(std::uint64_t count);

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

// A message body that is a whole file, read through an 8 KiB buffer from the file's start.
class FileProtoSource {
 public:
  FileProtoSource(BookFile& file, std::uint64_t size) : file_(file), size_(size) {}

  std::uint64_t position() const { return consumed_; }
  std::uint64_t limit() const { return size_; }
  BookResult<std::uint8_t> read_byte();
  BookResult<void> advance(std::uint64_t count);
  BookResult<std::string> take(std::uint64_t count);

 private:
  // Reads the next block when the buffer is used up; the end of the file is "truncated protobuf".
  BookResult<void> refill_if_empty();

  BookFile& file_;
  std::uint64_t size_;
  std::uint64_t consumed_ = 0;
  std::array<char, 8192> buffer_;  // filled by reads, never read before
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

enum class WireType : std::uint8_t { Varint = 0, Fixed64 = 1, LengthDelimited = 2, Fixed32 = 5 };

struct FieldKey {
  std::uint32_t number;
  std::uint8_t wire_type;

  bool is(std::uint32_t field, WireType type) const {
    return number == field && wire_type == static_cast<std::uint8_t>(type);
  }
};

// Base-128 groups, at most ten bytes; of the tenth only its lowest bit counts (bit 63).
template <class Source>
BookResult<std::uint64_t> read_varint(Source& source) {
  std::uint64_t value = 0;
  for (int index = 0; index < 10; ++index) {
    BookResult<std::uint8_t> byte = source.read_byte();
    if (!byte) return book_failure(std::move(byte.error()));
    if (index == 9) {
      if ((*byte & 0x80) != 0) return book_failure(BookError::invalid_format("protobuf varint is too long"));
      return value | static_cast<std::uint64_t>(*byte & 1) << 63;
    }
    value |= static_cast<std::uint64_t>(*byte & 0x7F) << (7 * index);
    if ((*byte & 0x80) == 0) return value;
  }
  return value;
}

// The value of a 32-bit field: the low 32 bits of the varint, signed.
inline std::int32_t low_32_bits(std::uint64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

template <class Source>
BookResult<FieldKey> read_key(Source& source) {
  BookResult<std::uint64_t> key = read_varint(source);
  if (!key) return book_failure(std::move(key.error()));
  if (*key > (std::uint64_t{1} << 35) - 1) return book_failure(BookError::invalid_format("field too large"));
  const auto number = static_cast<std::uint32_t>(*key >> 3);
  if (number == 0) return book_failure(BookError::invalid_format("protobuf field number must be non-zero"));
  return FieldKey{number, static_cast<std::uint8_t>(*key & 7)};
}

// Checks that `count` more bytes lie within the source's limit.
template <class Source>
BookResult<void> check_within_limit(const Source& source, std::uint64_t count) {
  if (count > std::numeric_limits<std::uint64_t>::max() - source.position()) {
    return book_failure(BookError::invalid_format("protobuf length overflow"));
  }
  if (source.position() + count > source.limit()) {
    return book_failure(BookError::invalid_format("truncated length-delimited field"));
  }
  return {};
}

// The length of a length-delimited value, checked against the limit.
template <class Source>
BookResult<std::uint64_t> read_length(Source& source) {
  BookResult<std::uint64_t> length = read_varint(source);
  if (!length) return length;
  if (BookResult<void> fits = check_within_limit(source, *length); !fits) return book_failure(std::move(fits.error()));
  return length;
}

template <class Source>
BookResult<void> skip_field(Source& source, std::uint8_t wire_type) {
  std::uint64_t count = 0;
  switch (static_cast<WireType>(wire_type)) {
    case WireType::Varint: return read_varint(source).transform([](std::uint64_t) {});
    case WireType::Fixed64: count = 8; break;
    case WireType::Fixed32: count = 4; break;
    case WireType::LengthDelimited: {
      BookResult<std::uint64_t> length = read_length(source);
      if (!length) return book_failure(std::move(length.error()));
      return source.advance(*length);
    }
    default: return book_failure(BookError::unsupported_feature("unsupported protobuf wire type"));
  }
  if (BookResult<void> fits = check_within_limit(source, count); !fits) return fits;
  return source.advance(count);
}

// A length-delimited UTF-8 text.
template <class Source>
BookResult<std::string> read_string(Source& source) {
  BookResult<std::uint64_t> length = read_length(source);
  if (!length) return book_failure(std::move(length.error()));
  BookResult<std::string> text = source.take(*length);
  if (!text) return text;
  if (find_utf8_failure(*text)) return book_failure(BookError::invalid_format("protobuf string is not UTF-8"));
  return text;
}

}  // namespace tavlon
