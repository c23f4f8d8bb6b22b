#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/position/position_state.h"
#include "records/comment_arena.h"
#include "records/node_annotation.h"
#include "records/record_error.h"
#include "records/record_metadata.h"
#include "records/record_node.h"
#include "records/special_move.h"
#include "types/game_result.h"
#include "types/internal_error.h"
#include "types/moves.h"

namespace tavlon {

struct AnnotatedMove {
  Move move;
  NodeAnnotation annotation;
};

struct AnnotatedSpecial {
  SpecialMove special;
  NodeAnnotation annotation;
};

// A game record: the start position, the metadata and a tree of moves and terminal entries.
// The tree stores what it is given; legality is for the readers, writers and the editor.
// Copies are deep.
class Record {
 public:
  Record(const Record&) = default;
  // A copy, then moved in: the node table's own copy assignment would need movable nodes.
  Record& operator=(const Record& other) { return *this = Record(other); }
  Record(Record&&) noexcept = default;
  Record& operator=(Record&&) noexcept = default;
  ~Record() = default;

  // A record holding only the root, starting from the position given, absent meaning the
  // standard start position.
  static Record from_start(std::optional<PositionState> start);
  // from_start with the SFEN text parsed as parse_record_start does.
  static std::expected<Record, RecordError> create(std::optional<std::string_view> init_position_sfen);
  // from_start, then the moves as the main line below the root (not tested), then the terminal
  // when given.
  static Record from_main_line(std::optional<PositionState> start, std::vector<AnnotatedMove> moves,
                               std::optional<AnnotatedSpecial> terminal);

  // Appends a node as the parent's last child; on an error the record is unchanged. The
  // annotation is taken by reference to the end, where readers hand one over per move.
  std::expected<RecordNodeId, RecordError> add_child(RecordNodeId parent, RecordEntry entry, NodeAnnotation&& annotation);
  // Adds the terminal under the main line's last node, or replaces the terminal already there
  // (entry and annotation, same id).
  std::expected<RecordNodeId, RecordError> set_main_terminal(SpecialMove special, NodeAnnotation annotation);
  // The first move as the parent's last child, each further move as the first child of the one
  // before. Nodes added before an error stay.
  std::expected<std::vector<RecordNodeId>, RecordError> append_move_chain(RecordNodeId parent,
                                                                          std::vector<AnnotatedMove> moves);
  // Replaces the root's comment, the record's initial comment.
  void set_initial_comment(std::optional<std::string> comment);
  // Makes a child the parent's first, the others keeping their order.
  std::expected<void, RecordError> move_child_to_front(RecordNodeId parent, RecordNodeId child);

  // ---- Main line: the chain of first children from the root ----
  // Its last node: the root when there is no child.
  RecordNodeId main_line_last() const { return main_line_last_; }
  // The ids of its move nodes, in order; a terminal is not listed.
  std::vector<RecordNodeId> main_line_ids() const;
  std::size_t move_count() const;
  // The terminal's result, Invalid when the main line does not end in one.
  GameResult result() const;

  // ---- Nodes ----
  std::size_t node_count() const { return nodes_.size(); }
  // The node of an id, or InvalidNodeId.
  std::expected<const RecordNode*, RecordError> lookup(RecordNodeId id) const;
  // nullptr for an id outside the table. Readers and walks look nodes up at every step, so
  // these stay inline.
  const RecordNode* find(RecordNodeId id) const {
    // NO_RECORD_NODE wraps to the largest index and fails the same test.
    const RecordNodeId index = id - 1;
    return index < nodes_.size() ? &nodes_[index] : nullptr;
  }
  RecordNode* find(RecordNodeId id) { return const_cast<RecordNode*>(std::as_const(*this).find(id)); }
  // The node of an id the tree itself handed out; a bad id is a broken invariant.
  const RecordNode& node(RecordNodeId id) const {
    const RecordNode* found = find(id);
    if (found == nullptr) [[unlikely]] internal_error("record node id must be valid");
    return *found;
  }
  RecordNode& node(RecordNodeId id) { return const_cast<RecordNode&>(std::as_const(*this).node(id)); }

  // The start position's parts; absent means the standard start position.
  const std::optional<PositionState>& start() const { return start_; }
  // The start position as SFEN text, written on demand; absent as start() is.
  std::optional<std::string> init_position_sfen() const;
  const RecordMetadata& metadata() const { return metadata_; }
  RecordMetadata& metadata() { return metadata_; }

  friend bool operator==(const Record&, const Record&) = default;

 private:
  Record() = default;

  // The main line's last node, found by following first children from the root.
  RecordNodeId walk_main_line() const;

  // The comments of nodes added to the tree; before the nodes, which point into it, so that it
  // is destroyed after them.
  CommentArena comments_;
  // Fixed-size blocks: growing never copies the nodes or holds two tables at once, and a
  // node's address stays while others are added.
  std::deque<RecordNode> nodes_;
  // Kept as parts rather than as a Position, whose state stack makes it large.
  std::optional<PositionState> start_;
  RecordMetadata metadata_;
  // The main line's last node, kept by every operation that adds a child or reorders children,
  // so that the result and the end of the main line need no walk.
  RecordNodeId main_line_last_ = ROOT_RECORD_NODE;
};

// A record's start position from SFEN text: EmptyInitPosition for the empty text,
// InvalidInitialPosition for a text that does not parse.
std::expected<PositionState, RecordError> parse_record_start(std::string_view sfen);

}  // namespace tavlon
