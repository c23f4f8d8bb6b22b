#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavlon {

// Where bytes stop being UTF-8: the index of the first bad sequence and, when the sequence is
// wrong rather than cut off by the end of the bytes, its length (1 to 3: the longest prefix of
// a well-formed sequence that it starts with).
struct Utf8Failure {
  std::size_t index;
  std::optional<std::size_t> length;
};

// Nothing when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
std::optional<Utf8Failure> find_utf8_failure(std::string_view bytes);

// "invalid utf-8 sequence of {length} bytes from index {index}", or "incomplete utf-8 byte
// sequence from index {index}" for a cut-off sequence.
std::string to_string(const Utf8Failure& failure);

}  // namespace tavlon
