/*
 * Moves through a record and extends it while keeping a position in step with the path from the
 * root to the current node. path_ lists the node ids with the root first, and position_ is the
 * board after the moves on that path; terminals are on the path but change no position. Going
 * forward tests moves against position_ before they join the path, and going back runs through
 * retreat_to. With bounded history the state stack is rebuilt now and then, and checkpoints
 * replace the states given up.
 */
#include "records/record_editor.h"

#include <algorithm>

#include "records/replay.h"
#include "types/internal_error.h"

namespace tavlon {

namespace {

// Bounded history: a position kept in full every this many plies of the path.
constexpr std::size_t CHECKPOINT_INTERVAL = 32;

}  // namespace

RecordEditor::RecordEditor(Position&& position, Record&& record, History history, bool refuse_ply_overflow)
    : position_(std::move(position)),
      record_(std::move(record)),
      path_{ROOT_RECORD_NODE},
      history_(history),
      refuse_ply_overflow_(refuse_ply_overflow) {
  // The root's position is checkpoint 0, so checkpoint i belongs to path index 32 * i and there is
  // one at or before any depth.
  if (history_ == History::Bounded) checkpoints_.push_back(position_.to_position_state());
}

RecordEditor RecordEditor::from_record(Record record, History history, bool refuse_ply_overflow) {
  // The position is derived first, because the record is moved away in the next statement.
  Position position = record_start_position(record);
  return RecordEditor(std::move(position), std::move(record), history, refuse_ply_overflow);
}

RecordEditor RecordEditor::from_start(Position start, History history, bool refuse_ply_overflow) {
  Record record = Record::from_start(start.to_position_state());
  return RecordEditor(std::move(start), std::move(record), history, refuse_ply_overflow);
}

void RecordEditor::keep_history_bounded(bool moved) {
  if (moved && ++since_rebuild_ >= STATE_STACK_REBUILD_INTERVAL) {
    rebuild_state_stack(position_);
    // Undoing moves can now shorten the path to this length and no further; retreat_to compares
    // against it.
    stack_base_ = path_.size();
    since_rebuild_ = 0;
  }
  if ((path_.size() - 1) % CHECKPOINT_INTERVAL == 0) checkpoints_.push_back(position_.to_position_state());
}

// keep is the number of path nodes that remain, the root included, so it must be at least 1: keep
// - 1 would wrap for 0.
void RecordEditor::retreat_to(std::size_t keep) {
  if (keep >= path_.size()) return;
  if (history_ == History::Bounded) {
    // Drops the checkpoints beyond the new end. For keep 40 the last index is 39, and 39 / 32 + 1
    // leaves two, at path indexes 0 and 32.
    checkpoints_.resize((keep - 1) / CHECKPOINT_INTERVAL + 1);
    if (keep < stack_base_) {
      // The states before the last rebuild are gone: start again from the position kept at
      // or before the target depth. The moves were tested when they joined the path.
      path_.resize(keep);
      position_.set_from_state(checkpoints_.back());
      // The restored position already includes the checkpoint's own node, so replay starts one
      // after it: with two checkpoints left the base is 33, and for keep 40 the nodes 33 to 39 are
      // replayed.
      stack_base_ = (checkpoints_.size() - 1) * CHECKPOINT_INTERVAL + 1;
      since_rebuild_ = 0;
      for (std::size_t k = stack_base_; k < keep; ++k) {
        if (const Move* move = record_.node(path_[k]).move()) {
          position_.do_move(position_.move32_from_move(*move));
          ++since_rebuild_;
        }
      }
      return;
    }
  }
  while (path_.size() > keep) {
    // A terminal was never played on the position, so it leaves the path without an undo.
    if (record_.node(path_.back()).move() != nullptr) {
      if (!position_.undo_move()) internal_error("editor path holds one state per move");
      if (since_rebuild_ > 0) --since_rebuild_;
    }
    path_.pop_back();
  }
}

// The nodes must run downwards from the current one, each the child of the one before. If a move
// is refused, the nodes this call added are taken back, so path and position end as they began.
std::expected<void, RecordError> RecordEditor::advance(std::span<const RecordNodeId> nodes) {
  const std::size_t start = path_.size();
  for (const RecordNodeId id : nodes) {
    if (const Move* move = record_.node(id).move()) {
      if (auto played = play_record_move(position_, *move, refuse_ply_overflow_); !played) {
        retreat_to(start);
        return played;
      }
    }
    push_node(id, record_.node(id).move() != nullptr);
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
  // Both lists start at the root, so at least one node is shared. With path 1, 2, 3, 5 and chain
  // 1, 2, 4 two are shared: 3 and 5 are taken back, then 4 is played.
  const auto [shared_end, unused] = std::ranges::mismatch(chain, path_);
  const auto shared = static_cast<std::size_t>(shared_end - chain.begin());
  // Copied before retreat_to cuts them from path_, as they are needed again if the way to the
  // target is refused.
  const std::vector<RecordNodeId> undone(path_.begin() + static_cast<std::ptrdiff_t>(shared), path_.end());
  retreat_to(shared);
  auto moved = advance(std::span(chain).subspan(shared));
  // The nodes taken back were playable before, so restoring them cannot fail.
  if (!moved && !advance(undone)) internal_error("editor path replays");
  return moved;
}

bool RecordEditor::go_back() {
  if (path_.size() == 1) return false;
  retreat_to(path_.size() - 1);
  return true;
}

// Depth counts from 0 at the root, hence the + 1: depth 2 keeps three nodes. The current depth
// itself is accepted and changes nothing.
bool RecordEditor::go_up_to(std::size_t depth) {
  if (depth >= path_.size()) return false;
  retreat_to(depth + 1);
  return true;
}

std::optional<Square> RecordEditor::last_destination() const {
  // Goes from the current node back to index 1, passing over terminals; the root at index 0 holds
  // no move.
  for (std::size_t k = path_.size(); k-- > 1;) {
    if (const Move* move = record_.node(path_[k]).move()) return move->to();
  }
  return std::nullopt;
}

// False means there is no such child, while an error means its move was refused; neither changes
// the path.
std::expected<bool, RecordError> RecordEditor::go_forward(std::size_t child_index) {
  const ChildList& children = record_.node(current()).children;
  if (child_index >= children.size()) return false;
  const RecordNodeId child = children[child_index];
  auto moved = advance(std::span(&child, 1));
  if (!moved) return std::unexpected(moved.error());
  return true;
}

std::expected<bool, RecordError> RecordEditor::branch_to(std::size_t child_index) {
  const ChildList& children = record_.node(current()).children;
  if (child_index >= children.size()) return false;
  // The id is taken before the reorder, after which child_index may stand for another child.
  const RecordNodeId child = children[child_index];
  if (auto reordered = record_.move_child_to_front(current(), child); !reordered) {
    return std::unexpected(reordered.error());
  }
  auto moved = advance(std::span(&child, 1));
  if (!moved) return std::unexpected(moved.error());
  return true;
}

// Inline in both appends: readers add every move through one of them.
inline std::expected<RecordNodeId, RecordError> RecordEditor::append_checked_move(Move move, Move32 widened,
                                                                                 NodeAnnotation&& annotation) {
  // The node is added before the move is played, so when a terminal refuses the child, position_
  // is still untouched. The caller must have tested the move on this same position.
  auto id = record_.add_child(current(), move, std::move(annotation));
  if (!id) return id;
  position_.do_move(widened);
  push_node(*id, true);
  return id;
}

std::expected<RecordNodeId, RecordError> RecordEditor::append_move(Move move, NodeAnnotation annotation) {
  const auto widened = check_record_move(position_, move, refuse_ply_overflow_);
  if (!widened) return std::unexpected(widened.error());
  return append_checked_move(move, *widened, std::move(annotation));
}

std::expected<RecordNodeId, RecordError> RecordEditor::append_move32(Move32 move, NodeAnnotation&& annotation) {
  if (auto checked = check_record_move32(position_, move, refuse_ply_overflow_); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return append_checked_move(move.move(), move, std::move(annotation));
}

std::expected<RecordNodeId, RecordError> RecordEditor::append_special(SpecialMove special, NodeAnnotation annotation) {
  auto id = record_.add_child(current(), std::move(special), std::move(annotation));
  // The terminal becomes the current node, so further appends are refused until the editor goes
  // back.
  if (id) push_node(*id, false);
  return id;
}

std::expected<void, RecordError> RecordEditor::move_current_to_front() {
  // The root has no parent to be reordered under. Otherwise only the direct parent's children
  // change, not the order higher up the path.
  if (path_.size() == 1) return {};
  return record_.move_child_to_front(path_[path_.size() - 2], current());
}

}  // namespace tavlon
