/*
 * Stores the nodes of a record's tree compactly. A child list switches between an id in place and
 * a heap array as its count crosses two. A node's annotation is held as a time in place, a comment
 * block beside that time, or one whole annotation that includes the time. Setters choose the form
 * and readers test for it, so the time in place counts only while no whole annotation is held.
 */
#include "records/record_node.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace tavlon {

namespace {

// The capacity is not stored but follows from the count: 3 or 4 ids take 4 places, 5 take 8. Each
// array made for a list must keep to this, or push_back writes past its end.
std::size_t heap_capacity(std::size_t size) { return std::bit_ceil(size); }

}  // namespace

// ---- ChildList ----

RecordNodeId* ChildList::heap() const {
  RecordNodeId* ids = nullptr;
  // Copied bytewise because the slots are aligned for 32-bit ids, which may be too little for a
  // pointer.
  std::memcpy(&ids, slots_, sizeof ids);
  return ids;
}

void ChildList::set_heap(RecordNodeId* ids) { std::memcpy(slots_, &ids, sizeof ids); }

void ChildList::release() {
  // Below two the slots hold an id, not an address, so there is nothing to free.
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
  // The copy is finished before the old ids are released, so a failed allocation leaves this list
  // unchanged.
  if (this != &other) *this = ChildList(other);
  return *this;
}

ChildList::ChildList(ChildList&& other) noexcept : size_(std::exchange(other.size_, 0)) {
  // The raw slots carry over either the id or the array's address; emptying the other list keeps
  // the array from being freed twice.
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

// A count of two or more that is a power of two means the array is full. Going from 4 to 5 ids
// allocates 8 places, and the next three ids are written without allocating.
void ChildList::push_back(RecordNodeId id) {
  if (size_ == 0) {
    slots_[0] = id;
  } else if (size_ == 1) {
    // The first id is read into the array before set_heap overwrites its slot with the address.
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

// Shrinks at the same counts where push_back grows: going from 5 ids to 4 moves them to an array
// of 4, and from 2 to 1 puts the remaining id back in place. An empty list stays as it is.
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

RecordNode::SidePtr& RecordNode::SidePtr::operator=(SidePtr&& other) noexcept {
  // Without this test a self-assignment would free the side and then keep nothing.
  if (this != &other) {
    reset();
    bits_ = std::exchange(other.bits_, 0);
  }
  return *this;
}

// Frees according to the form. An arena comment matches neither branch: its memory belongs to the
// arena, so just the address is dropped.
void RecordNode::SidePtr::reset() {
  if (bits_ == 0) return;
  void* side = get();
  if (form() == Form::Full) {
    delete static_cast<NodeAnnotation*>(side);
  } else if (form() == Form::OwnComment) {
    auto* comment = static_cast<CommentSide*>(side);
    // Read before the destructor runs, since the sized delete must be given the byte count
    // make_comment_side allocated.
    const std::size_t bytes = sizeof(CommentSide) + comment->size;
    comment->~CommentSide();
    ::operator delete(comment, bytes);
  }
  bits_ = 0;
}

RecordNode::SidePtr RecordNode::make_comment_side(std::string_view comment, CommentArena* arena) {
  static_assert(alignof(CommentSide) >= 4 && CommentArena::ALIGNMENT >= 4, "the form takes two bits of the address");
  // A comment too long for the 32-bit size is held whole.
  if (comment.size() > std::numeric_limits<uint32_t>::max()) {
    return make_full_side(NodeAnnotation{{}, std::string(comment), {}});
  }
  // The header and the text share one block with no terminating zero: a 5-byte comment takes 4 + 5
  // = 9 bytes.
  const std::size_t bytes = sizeof(CommentSide) + comment.size();
  void* memory = arena != nullptr ? arena->allocate(bytes) : ::operator new(bytes);
  auto* side = new (memory) CommentSide{static_cast<uint32_t>(comment.size())};
  std::memcpy(side + 1, comment.data(), comment.size());
  return SidePtr(side, arena != nullptr ? SidePtr::Form::ArenaComment : SidePtr::Form::OwnComment);
}

RecordNode::SidePtr RecordNode::make_full_side(NodeAnnotation&& annotation) {
  static_assert(alignof(NodeAnnotation) >= 4, "the form takes two bits of the address");
  return SidePtr(new NodeAnnotation(std::move(annotation)), SidePtr::Form::Full);
}

RecordNode::SidePtr RecordNode::copy_side(const SidePtr& side) {
  if (!side) return nullptr;
  if (side.form() == SidePtr::Form::Full) return make_full_side(NodeAnnotation(*static_cast<const NodeAnnotation*>(side.get())));
  // A copy holds its comment on its own, whichever record it joins.
  return make_comment_side(static_cast<const CommentSide*>(side.get())->text(), nullptr);
}

const RecordNode::CommentSide* RecordNode::comment_side() const {
  // The test for an absent side is needed because zero bits would otherwise read as the OwnComment
  // form.
  return side_ && side_.form() != SidePtr::Form::Full ? static_cast<const CommentSide*>(side_.get()) : nullptr;
}

RecordNode::RecordNode(RecordNodeId parent_id, RecordEntry&& entry, NodeAnnotation&& annotation, CommentArena* arena)
    : parent(parent_id) {
  assign_entry(std::move(entry));
  assign_annotation(std::move(annotation), arena);
}

RecordNode::RecordNode(const RecordNode& other)
    : children(other.children),
      parent(other.parent),
      seconds_(other.seconds_),
      nanoseconds_(other.nanoseconds_),
      move_(other.move_),
      entry_(other.entry_),
      has_time_(other.has_time_),
      side_(copy_side(other.side_)),
      special_(other.special_ ? std::make_unique<SpecialMove>(*other.special_) : nullptr) {}

RecordNode& RecordNode::operator=(const RecordNode& other) {
  if (this == &other) return *this;
  children = other.children;
  parent = other.parent;
  seconds_ = other.seconds_;
  nanoseconds_ = other.nanoseconds_;
  move_ = other.move_;
  entry_ = other.entry_;
  has_time_ = other.has_time_;
  // The new side is built before the assignment releases the old one.
  side_ = copy_side(other.side_);
  special_ = other.special_ ? std::make_unique<SpecialMove>(*other.special_) : nullptr;
  return *this;
}

void RecordNode::set_entry(RecordEntry entry) { assign_entry(std::move(entry)); }

// Keeps special_ set exactly while the entry is a terminal, which special() relies on because it
// returns the pointer without looking at the kind.
void RecordNode::assign_entry(RecordEntry&& entry) {
  if (Move* move = std::get_if<Move>(&entry)) {
    move_ = *move;
    entry_ = EntryKind::Move;
    special_.reset();
    return;
  }
  // Allocates before touching the other fields, so a failure here leaves the old entry whole.
  special_ = std::make_unique<SpecialMove>(std::move(std::get<SpecialMove>(entry)));
  move_ = Move();
  entry_ = EntryKind::Special;
}

std::optional<std::string_view> RecordNode::comment() const {
  if (const CommentSide* side = comment_side()) return side->text();
  if (const NodeAnnotation* full = full_side(); full && full->comment) return *full->comment;
  return std::nullopt;
}

const std::optional<EngineInfo>& RecordNode::engine_info() const {
  // Static because the function returns a reference, which needs an object that outlives the call.
  static const std::optional<EngineInfo> none;
  const NodeAnnotation* full = full_side();
  return full ? full->engine_info : none;
}

NodeAnnotation RecordNode::annotation() const {
  if (const NodeAnnotation* full = full_side()) return *full;
  NodeAnnotation annotation;
  annotation.time = time();
  if (const CommentSide* side = comment_side()) annotation.comment.emplace(side->text());
  return annotation;
}

void RecordNode::set_annotation(NodeAnnotation annotation) { assign_annotation(std::move(annotation), nullptr); }

// Picks the smallest form that fits. Engine information that is empty counts as absent, so it does
// not force the whole annotation to be allocated.
void RecordNode::assign_annotation(NodeAnnotation&& annotation, CommentArena* arena) {
  if (annotation.engine_info && annotation.engine_info->is_empty()) annotation.engine_info.reset();
  if (annotation.engine_info) {
    if (NodeAnnotation* full = full_side()) {
      *full = std::move(annotation);
    } else {
      side_ = make_full_side(std::move(annotation));
    }
    // The time now lives in the whole annotation, so the copy in place is marked unused.
    has_time_ = false;
    return;
  }
  side_ = annotation.comment ? make_comment_side(*annotation.comment, arena) : nullptr;
  set_time_in_place(annotation.time);
}

// Writes the time where time() will look for it: the whole annotation comes first when there is
// one.
void RecordNode::set_time(std::optional<ElapsedTime> time) {
  if (NodeAnnotation* full = full_side()) {
    full->time = time;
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
  if (NodeAnnotation* full = full_side()) {
    full->comment = comment;
    fold_side();
    return;
  }
  // The new block is filled before the old one is released, so the text may be a view of this
  // node's own comment.
  side_ = comment ? make_comment_side(*comment, nullptr) : nullptr;
}

// Goes through the whole annotation even to clear the information; fold_side then returns to a
// smaller form if none is left.
void RecordNode::set_engine_info(std::optional<EngineInfo> info) {
  edit_annotation().set_engine_info(std::move(info));
  fold_side();
}

NodeAnnotation& RecordNode::edit_annotation() {
  if (NodeAnnotation* full = full_side()) return *full;
  // annotation() gathers the time and comment from their current places, so it must run before
  // has_time_ is cleared. The reference returned stays good until the side is replaced, as
  // set_comment does when it folds.
  side_ = make_full_side(annotation());
  has_time_ = false;
  return *full_side();
}

void RecordNode::fold_side() {
  NodeAnnotation* full = full_side();
  if (full == nullptr || full->engine_info) return;
  // Moved out first, because assigning side_ below frees the object full points to.
  const NodeAnnotation annotation = std::move(*full);
  side_ = annotation.comment ? make_comment_side(*annotation.comment, nullptr) : nullptr;
  set_time_in_place(annotation.time);
}

// Compares contents, not storage: a time held in place equals the same time in a whole annotation,
// and a comment in an arena equals one held on its own.
bool operator==(const RecordNode& a, const RecordNode& b) {
  if (a.parent != b.parent || a.children != b.children || a.entry_ != b.entry_) return false;
  if (a.entry_ == RecordNode::EntryKind::Move && a.move_ != b.move_) return false;
  if (a.entry_ == RecordNode::EntryKind::Special && *a.special_ != *b.special_) return false;
  return a.time() == b.time() && a.comment() == b.comment() && a.engine_info() == b.engine_info();
}

}  // namespace tavlon
