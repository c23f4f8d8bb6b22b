#include "records/comment_arena.h"

#include <algorithm>
#include <utility>

namespace tavlon {

namespace {

// A record with one short comment takes a small block; long commented games end in blocks of
// 16 KiB, where the last one's unused end is a small part of the whole.
constexpr std::size_t FIRST_BLOCK = 256;
constexpr std::size_t LARGEST_BLOCK = 16 * 1024;

}  // namespace

CommentArena::CommentArena(CommentArena&& other) noexcept
    : blocks_(std::move(other.blocks_)),
      next_(std::exchange(other.next_, nullptr)),
      left_(std::exchange(other.left_, 0)),
      block_size_(std::exchange(other.block_size_, 0)) {
  other.blocks_.clear();
}

CommentArena& CommentArena::operator=(CommentArena&& other) noexcept {
  if (this == &other) return *this;
  blocks_ = std::move(other.blocks_);
  other.blocks_.clear();
  next_ = std::exchange(other.next_, nullptr);
  left_ = std::exchange(other.left_, 0);
  block_size_ = std::exchange(other.block_size_, 0);
  return *this;
}

CommentArena& CommentArena::operator=(const CommentArena& other) {
  // The nodes assigned along with the arena hold their comments on their own.
  if (this != &other) *this = CommentArena();
  return *this;
}

void* CommentArena::allocate(std::size_t size) {
  // Even an empty piece gets room, so every piece has an address of its own and none is null.
  size = std::max<std::size_t>((size + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT, ALIGNMENT);
  if (size > left_) {
    if (size > LARGEST_BLOCK / 2) {
      // A long comment gets a block of its own, the current block staying open.
      blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
      return blocks_.back().get();
    }
    block_size_ = std::clamp(block_size_ * 2, FIRST_BLOCK, LARGEST_BLOCK);
    block_size_ = std::max(block_size_, size);
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(block_size_));
    next_ = blocks_.back().get();
    left_ = block_size_;
  }
  std::byte* piece = next_;
  next_ += size;
  left_ -= size;
  return piece;
}

}  // namespace tavlon
