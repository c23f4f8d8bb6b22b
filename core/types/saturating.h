#pragma once

#include <cstdint>
#include <limits>

namespace tavlon {

// A sum that stops at the largest value instead of wrapping, so an oversized total can never
// come back as a small one.
constexpr uint32_t saturating_add(uint32_t a, uint32_t b) {
  return b > std::numeric_limits<uint32_t>::max() - a ? std::numeric_limits<uint32_t>::max() : a + b;
}

}  // namespace tavlon
