#pragma once

#include <cstdint>
#include <type_traits>

namespace tavlon {

// A process-wide seed drawn once from the platform's random source.
std::uint64_t random_hash_seed();

// Hash maps keyed by values from files or callers hash through this: the seed keeps a crafted
// set of keys from landing in one bucket.
template <class Key>
  requires std::is_integral_v<Key>
struct SeededHash {
  std::uint64_t seed = random_hash_seed();

  std::size_t operator()(Key key) const {
    // The splitmix64 finaliser over the seeded key.
    std::uint64_t x = static_cast<std::uint64_t>(key) ^ seed;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::size_t>(x ^ (x >> 31));
  }
};

}  // namespace tavlon
