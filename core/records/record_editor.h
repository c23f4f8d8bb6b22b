#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "board/position/position.h"
#include "records/record.h"
#include "records/record_error.h"

namespace tavlon {

// A cursor over a record that always holds the position reached at its node: the start
// position with every move on the path from the root made in order, one state per move, so
// repetition data covers the whole path. Every move it appends or replays is tested for
// legality; a failed operation leaves the editor as it was.
class RecordEditor {
 public:
  // Parses the record's start position; InvalidInitialPosition when it does not parse.
  static std::expected<RecordEditor, RecordError> from_record(Record record);

  // Moves the cursor to any node: back by undoing moves to the nearest node shared with the
  // target's path, then forward by making the target's moves, so a step costs one move.
  std::expected<void, RecordError> go_to(RecordNodeId target);
  // To the parent; false at the root.
  std::expected<bool, RecordError> go_back();
  // To the cursor's child at that position; false when there is none.
  std::expected<bool, RecordError> go_forward(std::size_t child_index);
  // As go_forward, after moving that child to the front of the children; the new order stays
  // even when the move onto the child fails.
  std::expected<bool, RecordError> branch_to(std::size_t child_index);

  // Tests the move, adds it as the cursor's last child (a variation when there are children
  // already) and moves there.
  std::expected<RecordNodeId, RecordError> append_move(Move move, NodeAnnotation annotation = {});
  // Adds a terminal entry as the cursor's last child and moves there; the position stays.
  std::expected<RecordNodeId, RecordError> append_special(SpecialMove special, NodeAnnotation annotation = {});

  const Position& position() const { return position_; }
  const Record& record() const { return record_; }
  RecordNodeId current() const { return path_.back(); }
  Record into_record() && { return std::move(record_); }

 private:
  RecordEditor(Position position, Record record)
      : position_(std::move(position)), record_(std::move(record)), path_{ROOT_RECORD_NODE} {}

  // Undoes the moves of the path's nodes past `keep` of them.
  void retreat_to(std::size_t keep);
  // Makes the moves of `nodes` in order, extending the path; on an illegal move takes back
  // what it made and gives the error.
  std::expected<void, RecordError> advance(std::span<const RecordNodeId> nodes);

  Position position_;
  Record record_;
  // The node ids from the root to the cursor.
  std::vector<RecordNodeId> path_;
};

}  // namespace tavlon
