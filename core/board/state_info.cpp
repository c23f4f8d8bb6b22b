#include "board/state_info.h"

#include "types/internal_error.h"

namespace tavlon {

StateStack::StateStack() {
  chunks_.push_back(std::make_unique<Chunk>());
  current_ = &record(0);
}

StateStack::StateStack(const StateStack& other) : top_(other.top_) {
  chunks_.reserve(other.chunks_.size());
  for (const auto& chunk : other.chunks_) chunks_.push_back(std::make_unique<Chunk>(*chunk));
  current_ = &record(top_);
}

StateStack& StateStack::operator=(const StateStack& other) {
  if (this != &other) *this = StateStack(other);
  return *this;
}

const StateInfo& StateStack::at(std::size_t index) const {
  if (index > top_) internal_error("state index out of range");
  return (*chunks_[index / CHUNK_SIZE])[index % CHUNK_SIZE];
}

StateInfo& StateStack::push() {
  ++top_;
  if (top_ == chunks_.size() * CHUNK_SIZE) chunks_.push_back(std::make_unique<Chunk>());
  current_ = &record(top_);
  return *current_;
}

void StateStack::pop() {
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
