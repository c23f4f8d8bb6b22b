#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "board/position/position.h"
#include "board/position/position_state.h"
#include "records/record.h"
#include "records/record_error.h"

namespace tavlon {

// A cursor over a record that always holds the position reached at its node: the start
// position with every move on the path from the root made in order. Every move it appends or
// replays is tested for legality; a failed operation leaves the editor as it was.
class RecordEditor {
 public:
  // How much of the path's replay the position keeps.
  enum class History : uint8_t {
    // One state per move of the path, so repetition data covers the whole path.
    Full,
    // For readers of long texts: the state stack is rebuilt short every 200 moves, and every
    // 32nd position of the path is kept in full, so a ply costs a few bytes. A step back past
    // the last rebuild replays from the kept position before it; repetition data covers only
    // the moves since the last rebuild.
    Bounded,
  };

  // The editor at the record's root, over the record's start position. Formats that print the
  // game ply refuse a move past 65535 (PlyOverflow); builders of formats that do not may let it
  // wrap.
  static RecordEditor from_record(Record record, History history = History::Full, bool refuse_ply_overflow = true);
  // The editor over a new record that starts from the position, for the builders that hold it
  // already.
  static RecordEditor from_start(Position start, History history = History::Full, bool refuse_ply_overflow = true);

  // Moves the cursor to any node: back by undoing moves to the nearest node shared with the
  // target's path, then forward by making the target's moves, so a step costs one move.
  std::expected<void, RecordError> go_to(RecordNodeId target);
  // To the parent; false at the root.
  bool go_back();
  // To the node at that depth of the cursor's path (0 is the root); false when the path is
  // not that deep.
  bool go_up_to(std::size_t depth);
  // To the cursor's child at that position; false when there is none.
  std::expected<bool, RecordError> go_forward(std::size_t child_index);
  // As go_forward, after moving that child to the front of the children; the new order stays
  // even when the move onto the child fails.
  std::expected<bool, RecordError> branch_to(std::size_t child_index);

  // Tests the move, adds it as the cursor's last child (a variation when there are children
  // already) and moves there.
  std::expected<RecordNodeId, RecordError> append_move(Move move, NodeAnnotation annotation = {});
  // As append_move, for a move its reader has already widened (the piece it leaves on its
  // destination); the same test, the piece compared too, and no second widening.
  std::expected<RecordNodeId, RecordError> append_move32(Move32 move, NodeAnnotation&& annotation = {});
  // Adds a terminal entry as the cursor's last child and moves there; the position stays.
  std::expected<RecordNodeId, RecordError> append_special(SpecialMove special, NodeAnnotation annotation = {});
  // Moves the cursor's node to the front of its parent's children, where it continues the
  // parent's main line; nothing at the root.
  std::expected<void, RecordError> move_current_to_front();

  const Position& position() const { return position_; }
  const Record& record() const { return record_; }
  RecordNodeId current() const { return path_.back(); }
  // The moves and terminals on the path from the root to the cursor.
  std::size_t depth() const { return path_.size() - 1; }
  // The destination of the last move on the path (the square a 同 names); none before the first.
  std::optional<Square> last_destination() const;
  // A node whose annotation, which the editor never reads, is open to change; its entry and
  // children are the editor's.
  RecordNode& node_to_annotate(RecordNodeId node) { return record_.node(node); }
  Record into_record() && { return std::move(record_); }

 private:
  RecordEditor(Position&& position, Record&& record, History history, bool refuse_ply_overflow);

  // Undoes the moves of the path's nodes past `keep` of them.
  void retreat_to(std::size_t keep);
  // Makes the moves of `nodes` in order, extending the path; on an illegal move takes back
  // what it made and gives the error.
  std::expected<void, RecordError> advance(std::span<const RecordNodeId> nodes);
  // Adds a move that passed the legality test as the cursor's last child and makes its widened
  // form.
  std::expected<RecordNodeId, RecordError> append_checked_move(Move move, Move32 widened, NodeAnnotation&& annotation);
  // Extends the path by a node whose move, if any, was just made.
  void push_node(RecordNodeId id, bool moved) {
    path_.push_back(id);
    if (history_ == History::Bounded) keep_history_bounded(moved);
  }
  // Bounded history after a node joined the path: the rebuild and the checkpoint it is due.
  void keep_history_bounded(bool moved);

  Position position_;
  Record record_;
  // The node ids from the root to the cursor.
  std::vector<RecordNodeId> path_;
  History history_;
  bool refuse_ply_overflow_;
  // Bounded history: the position at every depth that is a multiple of CHECKPOINT_INTERVAL, the
  // path length at which the state stack starts, and the moves made since it was rebuilt.
  std::vector<PositionState> checkpoints_;
  std::size_t stack_base_ = 1;
  std::size_t since_rebuild_ = 0;
};

}  // namespace tavlon
