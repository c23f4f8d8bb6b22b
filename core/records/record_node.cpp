#include "records/record_node.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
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

// Which form a side allocation takes; its first member, so the block tells its own form.
struct RecordNode::Side {
  enum class Form : uint8_t { Comment, Full };
  Form form;
};

// A comment alone: its size, then its bytes in the same allocation. The time stays in the node.
struct RecordNode::CommentSide : Side {
  uint32_t size;

  std::string_view text() const { return {reinterpret_cast<const char*>(this + 1), size}; }
};

// The whole annotation, the time included.
struct RecordNode::FullSide : Side {
  NodeAnnotation annotation;
};

void RecordNode::SideDeleter::operator()(Side* side) const {
  if (side->form == Side::Form::Full) {
    delete static_cast<FullSide*>(side);
    return;
  }
  auto* comment = static_cast<CommentSide*>(side);
  const std::size_t bytes = sizeof(CommentSide) + comment->size;
  comment->~CommentSide();
  ::operator delete(comment, bytes);
}

RecordNode::SidePtr RecordNode::make_comment_side(std::string_view comment) {
  // A comment too long for the 32-bit size is held whole.
  if (comment.size() > std::numeric_limits<uint32_t>::max()) {
    return SidePtr(new FullSide{{Side::Form::Full}, NodeAnnotation{{}, std::string(comment), {}}});
  }
  void* memory = ::operator new(sizeof(CommentSide) + comment.size());
  auto* side = new (memory) CommentSide{{Side::Form::Comment}, static_cast<uint32_t>(comment.size())};
  std::memcpy(side + 1, comment.data(), comment.size());
  return SidePtr(side);
}

RecordNode::SidePtr RecordNode::copy_side(const Side& side) {
  if (side.form == Side::Form::Full) return SidePtr(new FullSide(static_cast<const FullSide&>(side)));
  return make_comment_side(static_cast<const CommentSide&>(side).text());
}

const RecordNode::CommentSide* RecordNode::comment_side() const {
  return side_ && side_->form == Side::Form::Comment ? static_cast<const CommentSide*>(side_.get()) : nullptr;
}

RecordNode::FullSide* RecordNode::full_side() const {
  return side_ && side_->form == Side::Form::Full ? static_cast<FullSide*>(side_.get()) : nullptr;
}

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
      side_(other.side_ ? copy_side(*other.side_) : nullptr),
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
  if (const FullSide* full = full_side()) return full->annotation.time;
  if (!has_time_) return std::nullopt;
  return ElapsedTime{seconds_, nanoseconds_};
}

std::optional<std::string_view> RecordNode::comment() const {
  if (const CommentSide* side = comment_side()) return side->text();
  if (const FullSide* full = full_side(); full && full->annotation.comment) return *full->annotation.comment;
  return std::nullopt;
}

const std::optional<EngineInfo>& RecordNode::engine_info() const {
  static const std::optional<EngineInfo> none;
  const FullSide* full = full_side();
  return full ? full->annotation.engine_info : none;
}

NodeAnnotation RecordNode::annotation() const {
  if (const FullSide* full = full_side()) return full->annotation;
  NodeAnnotation annotation;
  annotation.time = time();
  if (const CommentSide* side = comment_side()) annotation.comment.emplace(side->text());
  return annotation;
}

void RecordNode::set_annotation(NodeAnnotation annotation) { assign_annotation(std::move(annotation)); }

void RecordNode::assign_annotation(NodeAnnotation&& annotation) {
  if (annotation.engine_info && annotation.engine_info->is_empty()) annotation.engine_info.reset();
  if (annotation.engine_info) {
    if (FullSide* full = full_side()) {
      full->annotation = std::move(annotation);
    } else {
      side_.reset(new FullSide{{Side::Form::Full}, std::move(annotation)});
    }
    has_time_ = false;
    return;
  }
  side_ = annotation.comment ? make_comment_side(*annotation.comment) : nullptr;
  set_time_in_place(annotation.time);
}

void RecordNode::set_time(std::optional<ElapsedTime> time) {
  if (FullSide* full = full_side()) {
    full->annotation.time = time;
    return;
  }
  set_time_in_place(time);
}

void RecordNode::set_time_in_place(std::optional<ElapsedTime> time) {
  has_time_ = time.has_value();
  seconds_ = time ? time->seconds : 0;
  nanoseconds_ = time ? time->nanoseconds : 0;
}

void RecordNode::set_comment(std::optional<std::string_view> comment) {
  if (FullSide* full = full_side()) {
    full->annotation.comment = comment;
    fold_side();
    return;
  }
  side_ = comment ? make_comment_side(*comment) : nullptr;
}

void RecordNode::set_engine_info(std::optional<EngineInfo> info) {
  edit_annotation().set_engine_info(std::move(info));
  fold_side();
}

NodeAnnotation& RecordNode::edit_annotation() {
  if (FullSide* full = full_side()) return full->annotation;
  SidePtr side(new FullSide{{Side::Form::Full}, annotation()});
  side_ = std::move(side);
  has_time_ = false;
  return full_side()->annotation;
}

void RecordNode::fold_side() {
  FullSide* full = full_side();
  if (full == nullptr || full->annotation.engine_info) return;
  const NodeAnnotation annotation = std::move(full->annotation);
  side_ = annotation.comment ? make_comment_side(*annotation.comment) : nullptr;
  set_time_in_place(annotation.time);
}

bool operator==(const RecordNode& a, const RecordNode& b) {
  if (a.parent != b.parent || a.children != b.children || a.entry_ != b.entry_) return false;
  if (a.entry_ == RecordNode::EntryKind::Move && a.move_ != b.move_) return false;
  if (a.entry_ == RecordNode::EntryKind::Special && *a.special_ != *b.special_) return false;
  return a.time() == b.time() && a.comment() == b.comment() && a.engine_info() == b.engine_info();
}

}  // namespace tavlon
