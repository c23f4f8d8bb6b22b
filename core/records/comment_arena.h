#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace tavlon {

// Storage for the comments a record's nodes are given as they are added: pieces of blocks that
// grow to a few KiB, all freed with the arena, so a comment costs no allocation of its own.
// Nothing is freed piece by piece; a comment that is replaced leaves its piece until then.
class CommentArena {
 public:
  // Every piece is aligned to this.
  static constexpr std::size_t ALIGNMENT = 8;

  CommentArena() = default;
  // A copy starts empty: the nodes copied with it hold their comments on their own.
  CommentArena(const CommentArena&) {}
  CommentArena& operator=(const CommentArena& other);
  // The arena moved from is left empty.
  CommentArena(CommentArena&& other) noexcept;
  CommentArena& operator=(CommentArena&& other) noexcept;
  ~CommentArena() = default;

  // Room for `size` bytes, valid until the arena is destroyed or assigned to.
  void* allocate(std::size_t size);

  // Storage, not content: records compare by what their nodes hold.
  friend bool operator==(const CommentArena&, const CommentArena&) { return true; }

 private:
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* next_ = nullptr;
  std::size_t left_ = 0;
  std::size_t block_size_ = 0;
};

}  // namespace tavlon
