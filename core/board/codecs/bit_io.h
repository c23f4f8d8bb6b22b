#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "types/internal_error.h"

namespace tavlon {

// The two 32-byte position encodings are 256-bit streams: bit i is bit i % 8 of byte i / 8, and
// a multi-bit number is stored least significant bit first.
inline constexpr uint32_t POSITION_BITS = 256;
using PositionBytes = std::array<uint8_t, POSITION_BITS / 8>;

// A code of at most 8 bits in stream order: its first bit is bit 0 of `bits`.
struct BitCode {
  uint8_t bits = 0;
  uint8_t length = 0;

  friend constexpr bool operator==(BitCode, BitCode) = default;
};

// "1 1 0 1" -> the code read in that order; the spaces only keep tables legible.
consteval BitCode bit_code(std::string_view text) {
  BitCode code;
  for (const char c : text) {
    if (c == ' ') continue;
    if ((c != '0' && c != '1') || code.length == 8) throw "a bit code is at most eight 0s and 1s";
    code.bits = static_cast<uint8_t>(code.bits | (c - '0') << code.length);
    ++code.length;
  }
  return code;
}

// Codes gather in a 64-bit accumulator that is stored whole each time it fills, so a code costs
// a shift, an or and a test. The writer holds `Words` words: an encoder that learns only at the
// end whether its input fits 256 bits gives itself room for the worst case and checks the cursor.
template <uint32_t Words = POSITION_BITS / 64>
class BitWriter {
 public:
  // `length` is at most 32; bits of `value` above it are dropped.
  constexpr void write(uint32_t value, uint32_t length) {
    append(value & ((uint64_t{1} << length) - 1), length);
  }
  constexpr void write(BitCode code) { append(code.bits, code.length); }
  // `count` copies of the code, at most 63 bits together, in one go: the code times
  // 1 + 2^L + 2^2L + ... (L its length) lays the copies side by side without a carry.
  constexpr void write_repeated(BitCode code, uint32_t count) {
    const uint32_t length = code.length * count;
    if (length == 0) return;
    if (length >= 64 || code.length > 8) internal_error("a run of codes is at most 63 bits");
    append(code.bits * ONE_EVERY[code.length] & ((uint64_t{1} << length) - 1), length);
  }
  // `zeros` 0 bits, then the code.
  constexpr void write_after_zeros(uint32_t zeros, BitCode code) {
    if (zeros + code.length < 64) [[likely]] {
      append(uint64_t{code.bits} << zeros, zeros + code.length);
    } else {
      write_zeros(zeros);
      write(code);
    }
  }
  // Zero bits need no or: the cursor moves on, storing each word it leaves.
  constexpr void write_zeros(uint32_t count) {
    pending_length_ += count;
    while (pending_length_ >= 64) {
      store(pending_);
      pending_ = 0;
      pending_length_ -= 64;
    }
  }

  constexpr uint32_t cursor() const { return stored_ * 64 + pending_length_; }
  // The stream, zeros after the cursor; a stream longer than 256 bits has no such bytes.
  constexpr PositionBytes bytes() const {
    if (cursor() > POSITION_BITS) internal_error("a position stream is at most 256 bits");
    std::array<uint64_t, POSITION_BITS / 64> words{};
    for (uint32_t i = 0; i < words.size() && i < stored_; ++i) words[i] = words_[i];
    if (stored_ < words.size()) words[stored_] = pending_;
    PositionBytes bytes{};
    if consteval {
      for (uint32_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(words[i / 8] >> (i % 8 * 8));
    } else {
      if constexpr (std::endian::native == std::endian::big) {
        for (uint64_t& word : words) word = std::byteswap(word);
      }
      std::memcpy(bytes.data(), words.data(), bytes.size());
    }
    return bytes;
  }

 private:
  // `length` is below 64 and `bits` has no bit at or above it.
  constexpr void append(uint64_t bits, uint32_t length) {
    pending_ |= bits << pending_length_;
    pending_length_ += length;
    if (pending_length_ < 64) return;
    store(pending_);
    pending_length_ -= 64;
    // The bits that did not fit; none when the code ended exactly at the word's end.
    pending_ = bits >> (length - pending_length_);
  }

  // Bits 0, L, 2L ... set, by code length L.
  static constexpr std::array<uint64_t, 9> ONE_EVERY = [] {
    std::array<uint64_t, 9> ones{};
    for (uint32_t length = 1; length < ones.size(); ++length) {
      for (uint32_t at = 0; at < 64; at += length) ones[length] |= uint64_t{1} << at;
    }
    return ones;
  }();

  constexpr void store(uint64_t word) {
    if (stored_ == Words) internal_error("bit stream overflows its words");
    words_[stored_++] = word;
  }

  std::array<uint64_t, Words> words_{};
  uint64_t pending_ = 0;
  uint32_t pending_length_ = 0;
  uint32_t stored_ = 0;
};

class BitReader {
 public:
  constexpr explicit BitReader(const PositionBytes& bytes) {
    for (uint32_t i = 0; i < bytes.size(); ++i) bytes_[i] = bytes[i];
  }

  constexpr uint32_t cursor() const { return cursor_; }
  // Zero once the cursor has run past the end (a decoder that tests the end later may let it).
  constexpr uint32_t remaining() const { return cursor_ < POSITION_BITS ? POSITION_BITS - cursor_ : 0; }
  constexpr bool at_end() const { return cursor_ >= POSITION_BITS; }

  // The next eight bits without consuming them; bits past 255 read as 0.
  constexpr uint32_t peek8() const { return window() & 0xFF; }
  // The next 57 bits (at least) without consuming them, for a caller that decodes several short
  // codes from one load; bits past 255 read as 0.
  static constexpr uint32_t PEEK_BITS = 57;
  constexpr uint64_t peek() const { return window(); }

  // Callers never read more than remaining() (at most 32 bits); that is what they check.
  constexpr uint32_t read(uint32_t length) {
    if (length > remaining() || length > 32) internal_error("read past bit 255");
    const uint64_t value = window() & ((uint64_t{1} << length) - 1);
    cursor_ += length;
    return static_cast<uint32_t>(value);
  }
  // Consumes bits a look-up has decoded; the caller tests the cursor against the end itself.
  constexpr void skip(uint32_t length) { cursor_ += length; }

 private:
  // At least 57 bits from the cursor on: one little-endian load from the byte holding the cursor.
  // The zero bytes after the stream serve any cursor up to 24 bytes past its end, more than a
  // board of one-bit codes can overrun it by.
  constexpr uint64_t window() const {
    const uint32_t index = cursor_ / 8;
    debug_assert(index + 8 <= bytes_.size(), "bit cursor out of range");
    uint64_t word = 0;
    if consteval {
      for (uint32_t i = 0; i < 8; ++i) word |= uint64_t{bytes_[index + i]} << (8 * i);
    } else {
      std::memcpy(&word, &bytes_[index], sizeof word);
      if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
    }
    return word >> (cursor_ % 8);
  }

  std::array<uint8_t, 2 * POSITION_BITS / 8> bytes_{};
  uint32_t cursor_ = 0;
};

// Decodes a prefix code of at most 8 bits with one look-up of the next eight bits.
class PrefixTable {
 public:
  struct Slot {
    uint8_t length = 0;  // 0: no code begins with these bits
    uint8_t value = 0;
  };

  // Adds a code; overlapping codes would make the table ambiguous, so they stop the build.
  consteval void add(BitCode code, uint8_t value) {
    for (uint32_t rest = 0; rest < 1u << (8 - code.length); ++rest) {
      Slot& slot = slots_[code.bits | rest << code.length];
      if (slot.length != 0) throw "prefix codes overlap";
      slot = Slot{code.length, value};
    }
  }

  constexpr const Slot& lookup(uint32_t next_eight_bits) const { return slots_[next_eight_bits]; }

 private:
  std::array<Slot, 256> slots_{};
};

// The codes that lie whole in eight bits, for decoding runs of short codes with one look-up:
// their values in order and the bits they take together.
class PrefixRunTable {
 public:
  struct Run {
    std::array<uint8_t, 8> values{};
    uint8_t count = 0;  // 0: no code begins with these bits
    uint8_t length = 0;
  };

  constexpr PrefixRunTable() = default;
  // Codes are read from the low end; bits above those looked at are zero in the look-up, so a
  // code counts only when it ends within the eight bits, where the zeros cannot decide it.
  consteval explicit PrefixRunTable(const PrefixTable& codes) {
    for (uint32_t bits = 0; bits < 256; ++bits) {
      Run& run = runs_[bits];
      for (;;) {
        const PrefixTable::Slot& slot = codes.lookup(bits >> run.length);
        if (slot.length == 0 || run.length + slot.length > 8) break;
        run.values[run.count] = slot.value;
        ++run.count;
        run.length = static_cast<uint8_t>(run.length + slot.length);
      }
    }
  }

  constexpr const Run& lookup(uint32_t next_eight_bits) const { return runs_[next_eight_bits]; }

 private:
  std::array<Run, 256> runs_{};
};

}  // namespace tavlon
