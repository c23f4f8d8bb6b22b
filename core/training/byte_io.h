#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tavlon {

using Bytes = std::vector<std::uint8_t>;

// Appends little-endian integers, byte strings and LEB128 varints to a buffer.
class ByteWriter {
 public:
  explicit ByteWriter(Bytes& out) : out_(out) {}

  void u8(std::uint8_t value) { out_.push_back(value); }
  void u16(std::uint16_t value) { put(value, 2); }
  void u32(std::uint32_t value) { put(value, 4); }
  void bytes(std::span<const std::uint8_t> data) { out_.insert(out_.end(), data.begin(), data.end()); }
  void text(std::string_view data) { out_.insert(out_.end(), data.begin(), data.end()); }
  // Seven bits per byte, lowest group first, the shortest form.
  void varint(std::uint32_t value) {
    while (value >= 0x80) {
      out_.push_back(static_cast<std::uint8_t>(value | 0x80));
      value >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(value));
  }

  std::size_t size() const { return out_.size(); }
  // Writes a little-endian 32-bit value over bytes already written (a length filled in later).
  void patch_u32(std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) out_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }

 private:
  void put(std::uint32_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }

  Bytes& out_;
};

// Reads the same forms from a bounded range; every read that would pass the end gives nothing
// and leaves the cursor where it was.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::size_t offset() const { return offset_; }
  std::size_t remaining() const { return data_.size() - offset_; }
  bool at_end() const { return offset_ == data_.size(); }

  std::optional<std::uint8_t> u8() { return read_le<std::uint8_t>(1); }
  std::optional<std::uint16_t> u16() { return read_le<std::uint16_t>(2); }
  std::optional<std::uint32_t> u32() { return read_le<std::uint32_t>(4); }
  std::optional<std::span<const std::uint8_t>> bytes(std::size_t count) {
    if (count > remaining()) return std::nullopt;
    const auto slice = data_.subspan(offset_, count);
    offset_ += count;
    return slice;
  }
  // At most five bytes, assembled in 32 bits (bits beyond them dropped); a fifth byte that
  // announces a sixth, or a range that ends first, gives nothing.
  std::optional<std::uint32_t> varint() {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 5; ++i) {
      if (offset_ + i >= data_.size()) return std::nullopt;
      const std::uint8_t byte = data_[offset_ + i];
      value |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * i);
      if ((byte & 0x80) == 0) {
        offset_ += i + 1;
        return value;
      }
    }
    return std::nullopt;
  }

 private:
  template <class T>
  std::optional<T> read_le(std::size_t width) {
    if (width > remaining()) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value |= std::uint32_t{data_[offset_ + i]} << (8 * i);
    offset_ += width;
    return static_cast<T>(value);
  }

  std::span<const std::uint8_t> data_;
  std::size_t offset_ = 0;
};

// Zigzag coding maps small magnitudes of either sign to small unsigned numbers.
constexpr std::uint32_t zigzag_encode(std::int32_t value) {
  return static_cast<std::uint32_t>(value) << 1 ^ static_cast<std::uint32_t>(value >> 31);
}
constexpr std::int32_t zigzag_decode(std::uint32_t value) {
  return static_cast<std::int32_t>(value >> 1 ^ (0u - (value & 1)));
}

}  // namespace tavlon
