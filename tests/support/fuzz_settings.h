#pragma once

// Seed and iteration count of the fuzz tests. TAVLON_FUZZ_SEED and TAVLON_FUZZ_ITERATIONS, when
// set, replace each test's own defaults, so a longer or another run needs no code change:
//   TAVLON_FUZZ_SEED=7 TAVLON_FUZZ_ITERATIONS=1000000 tavlon_core_tests --gtest_filter='*Fuzz*'

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace tavlon::fuzz {

inline uint64_t from_environment(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr) return fallback;
  const std::string_view view(text);
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  if (error != std::errc{} || end != view.data() + view.size()) {
    ADD_FAILURE() << name << " is not a decimal number: " << view;
    return fallback;
  }
  return value;
}

inline uint64_t seed(uint64_t fallback) { return from_environment("TAVLON_FUZZ_SEED", fallback); }
inline uint64_t iterations(uint64_t fallback) { return from_environment("TAVLON_FUZZ_ITERATIONS", fallback); }

}  // namespace tavlon::fuzz
