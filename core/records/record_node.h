#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "records/comment_arena.h"
#include "records/node_annotation.h"
#include "records/special_move.h"
#include "types/moves.h"

namespace tavlon {

// A node's id: its index in the node table plus 1. 0 is no node; the root is always 1.
using RecordNodeId = uint32_t;
inline constexpr RecordNodeId NO_RECORD_NODE = 0;
inline constexpr RecordNodeId ROOT_RECORD_NODE = 1;

// The 0-based index that messages and Python show for an id.
constexpr uint64_t node_index(RecordNodeId id) { return uint64_t{id} - 1; }

// A node's entry: a 16-bit move (special values pass unchanged) or a terminal entry.
using RecordEntry = std::variant<Move, SpecialMove>;

// A node's children in order. Most nodes have one child or none, so one id is held in place;
// two or more live in a heap array whose capacity is the count rounded up to a power of two.
// Twelve bytes aligned to four, so the node packs it with its other 32-bit fields.
class ChildList {
 public:
  using const_iterator = const RecordNodeId*;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  ChildList() = default;
  ChildList(const ChildList& other);
  ChildList& operator=(const ChildList& other);
  ChildList(ChildList&& other) noexcept;
  ChildList& operator=(ChildList&& other) noexcept;
  ~ChildList();

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const RecordNodeId* begin() const { return size_ <= 1 ? slots_ : heap(); }
  const RecordNodeId* end() const { return begin() + size_; }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  RecordNodeId operator[](std::size_t i) const { return begin()[i]; }
  RecordNodeId front() const { return *begin(); }
  RecordNodeId back() const { return end()[-1]; }
  // The ids open to reordering in place.
  std::span<RecordNodeId> ids() { return {size_ <= 1 ? slots_ : heap(), size_}; }

  void push_back(RecordNodeId id);
  void pop_back();

  friend bool operator==(const ChildList& a, std::span<const RecordNodeId> b);
  friend bool operator==(const ChildList& a, const ChildList& b) {
    return a == std::span<const RecordNodeId>(b.begin(), b.size());
  }

 private:
  RecordNodeId* heap() const;
  void set_heap(RecordNodeId* ids);
  void release();

  RecordNodeId size_ = 0;
  // The only child when size_ is 1; the heap array's address when size_ is 2 or more.
  RecordNodeId slots_[2] = {0, 0};
};

// One node of a record's tree in 48 bytes: the ids, the move and the time in place; a comment,
// engine information or a terminal entry each costs a side allocation only when present. A
// comment alone takes one piece of memory holding its bytes, from the record's comment arena
// when the node is added with one; engine information, or an edit in place, takes the whole
// annotation, the time included.
class RecordNode {
 public:
  // The root: no entry, no parent.
  RecordNode() = default;
  // A comment alone goes into the arena when one is given, which must then outlive the node.
  RecordNode(RecordNodeId parent_id, RecordEntry&& entry, NodeAnnotation&& annotation,
             CommentArena* arena = nullptr);
  // A copy holds its comment on its own. No move: a comment in the record's arena must not leave
  // the record with its node, and the record's node table never moves its nodes.
  RecordNode(const RecordNode& other);
  RecordNode& operator=(const RecordNode& other);
  RecordNode(RecordNode&&) = delete;
  RecordNode& operator=(RecordNode&&) = delete;
  ~RecordNode() = default;

  // The first child continues the main line, later ones are variations in insertion order.
  ChildList children;
  RecordNodeId parent = NO_RECORD_NODE;

  // ---- Entry: absent only at the root ----
  bool has_entry() const { return entry_ != EntryKind::None; }
  const Move* move() const { return entry_ == EntryKind::Move ? &move_ : nullptr; }
  const SpecialMove* special() const { return special_.get(); }
  void set_entry(RecordEntry entry);

  // ---- Annotation ----
  // Inline: walks and writers ask every node for its time.
  std::optional<ElapsedTime> time() const {
    if (const NodeAnnotation* full = full_side()) return full->time;
    if (!has_time_) return std::nullopt;
    return ElapsedTime{seconds_, nanoseconds_};
  }
  // The comment's text, valid until the node's annotation changes or its record is destroyed.
  std::optional<std::string_view> comment() const;
  const std::optional<EngineInfo>& engine_info() const;
  // The three parts as one value.
  NodeAnnotation annotation() const;
  void set_annotation(NodeAnnotation annotation);
  void set_time(std::optional<ElapsedTime> time);
  void set_comment(std::optional<std::string_view> comment);
  void set_engine_info(std::optional<EngineInfo> info);
  // The annotation open to change in place, for readers that add to it line by line; it holds
  // the node's time too from then on.
  NodeAnnotation& edit_annotation();
  // Whether the annotation lives in a side allocation (a comment or engine information, or an
  // edit in place).
  bool has_side_annotation() const { return static_cast<bool>(side_); }

  friend bool operator==(const RecordNode& a, const RecordNode& b);

 private:
  enum class EntryKind : uint8_t { None, Move, Special };
  // A comment alone: its size, then its bytes in the same piece of memory.
  struct CommentSide {
    uint32_t size;

    std::string_view text() const { return {reinterpret_cast<const char*>(this + 1), size}; }
  };
  // The side allocation, owned unless it lies in an arena. Its form is kept in the address's two
  // low bits (every side is aligned to 4 or more), so releasing it reads nothing of it, and an
  // arena freed before its nodes is never touched.
  class SidePtr {
   public:
    enum class Form : uintptr_t { OwnComment = 0, ArenaComment = 1, Full = 2 };

    SidePtr() = default;
    SidePtr(std::nullptr_t) {}
    SidePtr(void* side, Form form) : bits_(reinterpret_cast<uintptr_t>(side) | static_cast<uintptr_t>(form)) {}
    SidePtr(SidePtr&& other) noexcept : bits_(std::exchange(other.bits_, 0)) {}
    SidePtr& operator=(SidePtr&& other) noexcept;
    ~SidePtr() { reset(); }

    explicit operator bool() const { return bits_ != 0; }
    Form form() const { return static_cast<Form>(bits_ & FORM_BITS); }
    void* get() const { return reinterpret_cast<void*>(bits_ & ~FORM_BITS); }
    void reset();

   private:
    static constexpr uintptr_t FORM_BITS = 3;
    uintptr_t bits_ = 0;
  };

  static SidePtr make_comment_side(std::string_view comment, CommentArena* arena);
  static SidePtr make_full_side(NodeAnnotation&& annotation);
  static SidePtr copy_side(const SidePtr& side);
  const CommentSide* comment_side() const;
  // The whole annotation, or null when the side is a comment alone or absent.
  NodeAnnotation* full_side() const {
    return side_ && side_.form() == SidePtr::Form::Full ? static_cast<NodeAnnotation*>(side_.get()) : nullptr;
  }

  void assign_entry(RecordEntry&& entry);
  void assign_annotation(NodeAnnotation&& annotation, CommentArena* arena);
  // Sets the time held in place; the side must not hold the whole annotation.
  void set_time_in_place(std::optional<ElapsedTime> time);
  // Back to the smaller forms when the whole annotation holds no engine info.
  void fold_side();

  uint64_t seconds_ = 0;
  uint32_t nanoseconds_ = 0;
  Move move_;
  EntryKind entry_ = EntryKind::None;
  // Whether seconds_ and nanoseconds_ hold a time; unused while the side holds the whole
  // annotation.
  bool has_time_ = false;
  SidePtr side_;
  std::unique_ptr<SpecialMove> special_;
};

}  // namespace tavlon
