#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "book/book_key.h"
#include "book/seeded_hash.h"

namespace tavlon {

// Position key to its book moves in insertion order; duplicates stay and no list is empty.
// No order of the keys is exposed: whoever needs one sorts.
using BookMap = std::unordered_map<std::uint64_t, std::vector<BookMove>, SeededHash<std::uint64_t>>;

class MemoryBook {
 public:
  MemoryBook() = default;
  explicit MemoryBook(BookMap map) : map_(std::move(map)) {}

  void insert_move(BookKey key, const BookMove& move) { map_[key.value].push_back(move); }
  // The key's moves, or null when the key is absent.
  const std::vector<BookMove>* find(BookKey key) const {
    const auto found = map_.find(key.value);
    return found == map_.end() ? nullptr : &found->second;
  }
  std::size_t size() const { return map_.size(); }
  const BookMap& map() const { return map_; }
  // Hands the whole map over and leaves this book empty.
  BookMap take() { return std::exchange(map_, BookMap()); }

 private:
  BookMap map_;
};

}  // namespace tavlon
