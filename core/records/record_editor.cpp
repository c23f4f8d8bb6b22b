#include "records/record_editor.h"

#include <algorithm>

#include "records/replay.h"
#include "types/internal_error.h"

namespace tavlon {

std::expected<RecordEditor, RecordError> RecordEditor::from_record(Record record) {
  auto position = record_start_position(record);
  if (!position) return std::unexpected(RecordError::invalid_initial_position(std::move(position.error())));
  return RecordEditor(std::move(*position), std::move(record));
}

void RecordEditor::retreat_to(std::size_t keep) {
  while (path_.size() > keep) {
    if (record_.node(path_.back()).move() != nullptr && !position_.undo_move()) {
      internal_error("editor path holds one state per move");
    }
    path_.pop_back();
  }
}

std::expected<void, RecordError> RecordEditor::advance(std::span<const RecordNodeId> nodes) {
  const std::size_t start = path_.size();
  for (const RecordNodeId id : nodes) {
    if (const Move* move = record_.node(id).move()) {
      if (auto played = play_record_move(position_, *move); !played) {
        retreat_to(start);
        return played;
      }
    }
    path_.push_back(id);
  }
  return {};
}

std::expected<void, RecordError> RecordEditor::go_to(RecordNodeId target) {
  const auto found = record_.lookup(target);
  if (!found) return std::unexpected(found.error());
  // The common steps, one node forward or back, need no walk up the tree.
  if (target == current()) return {};
  if ((*found)->parent == current()) return advance(std::span(&target, 1));
  if (path_.size() >= 2 && path_[path_.size() - 2] == target) {
    retreat_to(path_.size() - 1);
    return {};
  }

  // Parents always have smaller ids than their children, so this walk ends at the root.
  std::vector<RecordNodeId> chain;
  for (RecordNodeId id = target; id != NO_RECORD_NODE;) {
    const auto node = record_.lookup(id);
    if (!node) return std::unexpected(node.error());
    chain.push_back(id);
    id = (*node)->parent;
  }
  std::ranges::reverse(chain);
  const auto [shared_end, unused] = std::ranges::mismatch(chain, path_);
  const auto shared = static_cast<std::size_t>(shared_end - chain.begin());
  const std::vector<RecordNodeId> undone(path_.begin() + static_cast<std::ptrdiff_t>(shared), path_.end());
  retreat_to(shared);
  auto moved = advance(std::span(chain).subspan(shared));
  // The nodes taken back were playable before, so restoring them cannot fail.
  if (!moved && !advance(undone)) internal_error("editor path replays");
  return moved;
}

std::expected<bool, RecordError> RecordEditor::go_back() {
  if (path_.size() == 1) return false;
  retreat_to(path_.size() - 1);
  return true;
}

std::expected<bool, RecordError> RecordEditor::go_forward(std::size_t child_index) {
  const std::vector<RecordNodeId>& children = record_.node(current()).children;
  if (child_index >= children.size()) return false;
  const RecordNodeId child = children[child_index];
  auto moved = advance(std::span(&child, 1));
  if (!moved) return std::unexpected(moved.error());
  return true;
}

std::expected<bool, RecordError> RecordEditor::branch_to(std::size_t child_index) {
  const std::vector<RecordNodeId>& children = record_.node(current()).children;
  if (child_index >= children.size()) return false;
  const RecordNodeId child = children[child_index];
  if (auto reordered = record_.move_child_to_front(current(), child); !reordered) {
    return std::unexpected(reordered.error());
  }
  auto moved = advance(std::span(&child, 1));
  if (!moved) return std::unexpected(moved.error());
  return true;
}

std::expected<RecordNodeId, RecordError> RecordEditor::append_move(Move move, NodeAnnotation annotation) {
  const auto widened = check_record_move(position_, move);
  if (!widened) return std::unexpected(widened.error());
  auto id = record_.add_child(current(), move, std::move(annotation));
  if (!id) return id;
  position_.do_move(*widened);
  path_.push_back(*id);
  return id;
}

std::expected<RecordNodeId, RecordError> RecordEditor::append_special(SpecialMove special, NodeAnnotation annotation) {
  auto id = record_.add_child(current(), std::move(special), std::move(annotation));
  if (id) path_.push_back(*id);
  return id;
}

}  // namespace tavlon
