#include "records/record_node.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace tavlon {

namespace {

std::size_t heap_capacity(std::size_t size) { return std::bit_ceil(size); }

}  // namespace

// ---- ChildList ----

RecordNodeId* ChildList::heap() const {
  RecordNodeId* ids = nullptr;
  std::memcpy(&ids, slots_, sizeof ids);
  return ids;
}

void ChildList::set_heap(RecordNodeId* ids) { std::memcpy(slots_, &ids, sizeof ids); }

void ChildList::release() {
  if (size_ >= 2) delete[] heap();
  size_ = 0;
  slots_[0] = slots_[1] = 0;
}

ChildList::ChildList(const ChildList& other) : size_(other.size_) {
  if (size_ <= 1) {
    slots_[0] = other.slots_[0];
    return;
  }
  auto* ids = new RecordNodeId[heap_capacity(size_)];
  std::copy(other.begin(), other.end(), ids);
  set_heap(ids);
}

ChildList& ChildList::operator=(const ChildList& other) {
  if (this != &other) *this = ChildList(other);
  return *this;
}

ChildList::ChildList(ChildList&& other) noexcept : size_(std::exchange(other.size_, 0)) {
  std::memcpy(slots_, other.slots_, sizeof slots_);
  other.slots_[0] = other.slots_[1] = 0;
}

ChildList& ChildList::operator=(ChildList&& other) noexcept {
  if (this == &other) return *this;
  release();
  size_ = std::exchange(other.size_, 0);
  std::memcpy(slots_, other.slots_, sizeof slots_);
  other.slots_[0] = other.slots_[1] = 0;
  return *this;
}

ChildList::~ChildList() { release(); }

void ChildList::push_back(RecordNodeId id) {
  if (size_ == 0) {
    slots_[0] = id;
  } else if (size_ == 1) {
    auto* ids = new RecordNodeId[2]{slots_[0], id};
    set_heap(ids);
  } else if (std::has_single_bit(size_)) {
    // Full: move to an array twice the size.
    auto* ids = new RecordNodeId[size_ * std::size_t{2}];
    RecordNodeId* old = heap();
    std::copy(old, old + size_, ids);
    ids[size_] = id;
    delete[] old;
    set_heap(ids);
  } else {
    heap()[size_] = id;
  }
  ++size_;
}

void ChildList::pop_back() {
  if (size_ == 2) {
    RecordNodeId* old = heap();
    const RecordNodeId first = old[0];
    delete[] old;
    slots_[0] = first;
    slots_[1] = 0;
  } else if (size_ > 2 && std::has_single_bit(size_ - 1)) {
    // Keep the capacity the count's power of two, as push_back expects.
    auto* ids = new RecordNodeId[size_ - 1];
    RecordNodeId* old = heap();
    std::copy(old, old + size_ - 1, ids);
    delete[] old;
    set_heap(ids);
  }
  if (size_ > 0) --size_;
}

bool operator==(const ChildList& a, std::span<const RecordNodeId> b) { return std::ranges::equal(a, b); }

// ---- RecordNode ----

// A record of a million 100-ply games fits in a few GiB only while a plain node stays this small.
static_assert(sizeof(RecordNode) <= 48);

RecordNode::RecordNode(RecordNodeId parent_id, RecordEntry&& entry, NodeAnnotation&& annotation) : parent(parent_id) {
  assign_entry(std::move(entry));
  assign_annotation(std::move(annotation));
}

RecordNode::RecordNode(const RecordNode& other)
    : children(other.children),
      parent(other.parent),
      seconds_(other.seconds_),
      nanoseconds_(other.nanoseconds_),
      move_(other.move_),
      entry_(other.entry_),
      has_time_(other.has_time_),
      side_(other.side_ ? std::make_unique<NodeAnnotation>(*other.side_) : nullptr),
      special_(other.special_ ? std::make_unique<SpecialMove>(*other.special_) : nullptr) {}

RecordNode& RecordNode::operator=(const RecordNode& other) {
  if (this != &other) *this = RecordNode(other);
  return *this;
}

void RecordNode::set_entry(RecordEntry entry) { assign_entry(std::move(entry)); }

void RecordNode::assign_entry(RecordEntry&& entry) {
  if (Move* move = std::get_if<Move>(&entry)) {
    move_ = *move;
    entry_ = EntryKind::Move;
    special_.reset();
    return;
  }
  special_ = std::make_unique<SpecialMove>(std::move(std::get<SpecialMove>(entry)));
  move_ = Move();
  entry_ = EntryKind::Special;
}

std::optional<ElapsedTime> RecordNode::time() const {
  if (side_) return side_->time;
  if (!has_time_) return std::nullopt;
  return ElapsedTime{seconds_, nanoseconds_};
}

const std::optional<std::string>& RecordNode::comment() const {
  static const std::optional<std::string> none;
  return side_ ? side_->comment : none;
}

const std::optional<EngineInfo>& RecordNode::engine_info() const {
  static const std::optional<EngineInfo> none;
  return side_ ? side_->engine_info : none;
}

NodeAnnotation RecordNode::annotation() const {
  if (side_) return *side_;
  NodeAnnotation annotation;
  annotation.time = time();
  return annotation;
}

void RecordNode::set_annotation(NodeAnnotation annotation) { assign_annotation(std::move(annotation)); }

void RecordNode::assign_annotation(NodeAnnotation&& annotation) {
  if (annotation.engine_info && annotation.engine_info->is_empty()) annotation.engine_info.reset();
  if (annotation.comment || annotation.engine_info) {
    if (side_) {
      *side_ = std::move(annotation);
    } else {
      side_ = std::make_unique<NodeAnnotation>(std::move(annotation));
    }
    has_time_ = false;
    return;
  }
  side_.reset();
  set_time(annotation.time);
}

void RecordNode::set_time(std::optional<ElapsedTime> time) {
  if (side_) {
    side_->time = time;
    return;
  }
  has_time_ = time.has_value();
  seconds_ = time ? time->seconds : 0;
  nanoseconds_ = time ? time->nanoseconds : 0;
}

void RecordNode::set_comment(std::optional<std::string> comment) {
  edit_annotation().comment = std::move(comment);
  fold_side();
}

void RecordNode::set_engine_info(std::optional<EngineInfo> info) {
  edit_annotation().set_engine_info(std::move(info));
  fold_side();
}

NodeAnnotation& RecordNode::edit_annotation() {
  if (!side_) {
    NodeAnnotation annotation;
    annotation.time = time();
    side_ = std::make_unique<NodeAnnotation>(std::move(annotation));
    has_time_ = false;
  }
  return *side_;
}

void RecordNode::fold_side() {
  if (!side_ || side_->comment || side_->engine_info) return;
  const std::optional<ElapsedTime> time = side_->time;
  side_.reset();
  set_time(time);
}

bool operator==(const RecordNode& a, const RecordNode& b) {
  if (a.parent != b.parent || a.children != b.children || a.entry_ != b.entry_) return false;
  if (a.entry_ == RecordNode::EntryKind::Move && a.move_ != b.move_) return false;
  if (a.entry_ == RecordNode::EntryKind::Special && *a.special_ != *b.special_) return false;
  return a.time() == b.time() && a.comment() == b.comment() && a.engine_info() == b.engine_info();
}

}  // namespace tavlon
