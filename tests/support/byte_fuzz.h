/*
 * Makes input for decoders in two ways: one to four small edits on a given encoding, or bytes that
 * are random throughout. Every choice is drawn from the caller's generator, so the same seed and
 * order of calls give the same inputs again.
 */
#pragma once

// Byte mutations for the decoder fuzz tests: flips, overwrites, cuts, insertions and splices of
// an encoding, so that most inputs stay close to valid data.

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace tavlon::test {

inline std::vector<std::uint8_t> mutate_bytes(std::vector<std::uint8_t> bytes, std::mt19937_64& rng) {
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < edits; ++i) {
    // An emptied buffer stays in play: case 3 can still insert at position 0.
    const std::size_t pos = bytes.empty() ? 0 : rng() % bytes.size();
    switch (rng() % 6) {
      case 0:
        if (!bytes.empty()) bytes[pos] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        break;
      case 1:
        if (!bytes.empty()) bytes[pos] = static_cast<std::uint8_t>(rng());
        break;
      // Here pos lies below the size, so a buffer that is not empty loses at least one byte.
      case 2: bytes.resize(pos); break;
      case 3: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(pos), static_cast<std::uint8_t>(rng())); break;
      case 4:
        if (!bytes.empty()) bytes[pos] = rng() % 2 == 0 ? 0xFF : 0x80;
        break;
      default:
        if (pos < bytes.size()) {
          const std::size_t length = std::min<std::size_t>(rng() % 16, bytes.size() - pos);
          // Copied out first, because vector's insert must not take its range from the vector
          // itself. The length is 0 to 15, cut off at the end of the bytes.
          const std::vector<std::uint8_t> slice(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                                                bytes.begin() + static_cast<std::ptrdiff_t>(pos + length));
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(rng() % (bytes.size() + 1)), slice.begin(), slice.end());
        }
        break;
    }
  }
  return bytes;
}

inline std::vector<std::uint8_t> random_bytes(std::mt19937_64& rng, std::size_t max_size) {
  std::vector<std::uint8_t> bytes(rng() % (max_size + 1));
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(rng());
  return bytes;
}

}  // namespace tavlon::test
