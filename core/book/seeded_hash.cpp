/*
 * Joins two random draws into one 64-bit seed, made on first use and then reused.
 */
#include "book/seeded_hash.h"

#include <random>

namespace tavlon {

std::uint64_t random_hash_seed() {
  static const std::uint64_t seed = [] {
    std::random_device source;
    return static_cast<std::uint64_t>(source()) << 32 | source();
  }();
  return seed;
}

}  // namespace tavlon
