#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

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
// comment alone takes one allocation holding its bytes; engine information, or an edit in place,
// takes the whole annotation, the time included.
class RecordNode {
 public:
  // The root: no entry, no parent.
  RecordNode() = default;
  RecordNode(RecordNodeId parent_id, RecordEntry&& entry, NodeAnnotation&& annotation);
  RecordNode(const RecordNode& other);
  RecordNode& operator=(const RecordNode& other);
  RecordNode(RecordNode&&) noexcept = default;
  RecordNode& operator=(RecordNode&&) noexcept = default;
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
  std::optional<ElapsedTime> time() const;
  // The comment's text, valid until the node's annotation next changes.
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
  bool has_side_annotation() const { return side_ != nullptr; }

  friend bool operator==(const RecordNode& a, const RecordNode& b);

 private:
  enum class EntryKind : uint8_t { None, Move, Special };
  // The side allocation: a comment alone, or the whole annotation.
  struct Side;
  struct CommentSide;
  struct FullSide;
  struct SideDeleter {
    void operator()(Side* side) const;
  };
  using SidePtr = std::unique_ptr<Side, SideDeleter>;

  static SidePtr make_comment_side(std::string_view comment);
  static SidePtr copy_side(const Side& side);
  const CommentSide* comment_side() const;
  // The whole annotation, or null when the side is a comment alone or absent.
  FullSide* full_side() const;

  void assign_entry(RecordEntry&& entry);
  void assign_annotation(NodeAnnotation&& annotation);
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
