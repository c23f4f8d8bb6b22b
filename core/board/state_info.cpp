/*
 * Holds the slower paths of StateStack: set-up, copying, crossing between blocks, reset and
 * comparison. Whatever changes the top or the blocks here must also refresh current_, because the
 * inline push and pop step that pointer directly.
 */
#include "board/state_info.h"

#include <algorithm>
#include <type_traits>

#include "types/internal_error.h"

namespace tavlon {

// Records are written field by field into raw storage and copied as bytes.
static_assert(std::is_trivially_copyable_v<StateInfo> && std::is_trivially_destructible_v<StateInfo>);

StateStack::StateStack() {
  chunks_.push_back(new_chunk());
  current_ = &record(0);
  *current_ = StateInfo{};
}

StateStack::StateStack(const StateStack& other) : top_(other.top_) {
  const std::size_t count = top_ + 1;
  // Rounds up: 65 records need (65 + 63) / 64 = 2 blocks, and the loop then copies 64 records and
  // 1.
  const std::size_t chunks = (count + CHUNK_SIZE - 1) / CHUNK_SIZE;
  chunks_.reserve(chunks);
  for (std::size_t i = 0; i < chunks; ++i) {
    chunks_.push_back(new_chunk());
    const std::size_t used = std::min(CHUNK_SIZE, count - i * CHUNK_SIZE);
    std::copy_n(other.chunks_[i].get(), used, chunks_[i].get());
  }
  current_ = &record(top_);
}

StateStack& StateStack::operator=(const StateStack& other) {
  // The copy is completed before it is moved in, so a failed allocation leaves this stack
  // unchanged.
  if (this != &other) *this = StateStack(other);
  return *this;
}

const StateInfo& StateStack::at(std::size_t index) const {
  if (index > top_) internal_error("state index out of range");
  return record(index);
}

StateInfo& StateStack::enter_block() {
  // push has already raised top_. Blocks stay allocated after a pop, so a new one is added only
  // when none is left to reuse.
  if (top_ == chunks_.size() * CHUNK_SIZE) chunks_.push_back(new_chunk());
  current_ = &record(top_);
  return *current_;
}

void StateStack::leave_block() {
  // pop also comes here from the root, since 0 is a multiple of the block size.
  if (top_ == 0) internal_error("state stack underflow");
  --top_;
  current_ = &record(top_);
}

StateInfo& StateStack::reset() {
  chunks_.resize(1);
  top_ = 0;
  current_ = &record(0);
  *current_ = StateInfo{};
  return *current_;
}

bool operator==(const StateStack& a, const StateStack& b) {
  if (a.top_ != b.top_) return false;
  for (std::size_t i = 0; i <= a.top_; ++i) {
    if (!(a.at(i) == b.at(i))) return false;
  }
  return true;
}

}  // namespace tavlon
