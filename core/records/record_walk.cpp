/*
 * Supports walking a record's tree with a live position. Branch points are saved with the ply, the
 * previous value and the time totals, and restore puts the walk back there to take another child.
 * The rest sums the players' times and turns a refused move into a message or a record error.
 */
#include "records/record_walk.h"

#include <algorithm>
#include <limits>

#include "records/replay.h"
#include "types/saturating.h"
#include "types/text_form.h"

namespace tavlon {

std::string RecordWalkError::message() const {
  switch (kind) {
    case Kind::IllegalMove: return format_text("illegal move at node {} (ply {})", node_index(node), ply);
    case Kind::PlyOverflow: return format_text("game ply overflow at node {} (ply {})", node_index(node), ply);
  }
  return {};
}

RecordError refused_move_error(const RecordWalkError& error) {
  return error.kind == RecordWalkError::Kind::PlyOverflow ? RecordError::ply_overflow() : RecordError::illegal_move();
}

uint32_t elapsed_ms(const std::optional<ElapsedTime>& time) {
  // No time counts as 0, while one without a millisecond value or beyond 32 bits gives 4294967295.
  if (!time) return 0;
  const std::optional<uint64_t> ms = time->milliseconds();
  constexpr uint64_t MAX = std::numeric_limits<uint32_t>::max();
  return ms ? static_cast<uint32_t>(std::min(*ms, MAX)) : static_cast<uint32_t>(MAX);
}

void RecordReplay::play_branch_point(RecordNodeId id, const RecordNode& node, Move32 move,
                                     std::vector<Branch>& branches) {
  // Taken before the move, while the ply, previous value and totals are saved after it; restore
  // makes the move again to match them.
  PositionState before = position_.to_position_state();
  advance(node, move);
  branches.push_back({id, 1, std::move(before), move.move(), ply_, previous_, totals_});
}

void RecordReplay::add_time(Color mover, const ElapsedTime& time) {
  // Each time is cut to whole seconds before it is added, so two moves of 1999 ms add 2000, not
  // 3998.
  totals_[mover] = saturating_add(totals_[mover], elapsed_ms(time) / 1000 * 1000);
}

void RecordReplay::rebuild() {
  rebuild_state_stack(position_);
  moves_since_rebuild_ = 0;
}

void RecordReplay::note_root_branch(const Record& record, std::vector<Branch>& branches) const {
  // With fewer than two children the walk has no reason to return to the root.
  if (record.node(ROOT_RECORD_NODE).children.size() < 2) return;
  branches.push_back({ROOT_RECORD_NODE, 1, position_.to_position_state(), std::nullopt, ply_, previous_, totals_});
}

void RecordReplay::restore(const Branch& branch) {
  position_ = Position::from_position_state(branch.before_last);
  // A root branch has no last move, so its saved state is already the position wanted.
  if (branch.last) position_.do_move(position_.move32_from_move(*branch.last));
  ply_ = branch.ply;
  previous_ = branch.previous;
  totals_ = branch.totals;
  moves_since_rebuild_ = 0;
}

}  // namespace tavlon
