/*
 * Holds the parts of record replay that are not inline: choosing the start position, testing and
 * making a move, and shortening the state stack.
 */
#include "records/replay.h"

#include <limits>

namespace tavlon {

Position record_start_position(const Record& record) {
  const std::optional<PositionState>& start = record.start();
  return start ? Position::from_position_state(*start) : Position();
}

std::expected<void, RecordError> play_record_move(Position& position, Move move, bool refuse_ply_overflow) {
  const auto widened = check_record_move(position, move, refuse_ply_overflow);
  if (!widened) return std::unexpected(widened.error());
  position.do_move(*widened);
  return {};
}

bool record_move_widens(const Position& position, Move move) {
  return position.move32_from_move(move).move().is_normal();
}

void rebuild_state_stack(Position& position) {
  // Read first, since the undo below takes this move off the position.
  const Move32 last = position.last_move();
  // Taken back before the rebuild and made again after it.
  const bool redo = last.move().is_normal() && position.undo_move().has_value();
  position.set_from_state(position.to_position_state());
  // Without a successful undo the saved state already includes the move, so making it here would
  // apply it twice.
  if (redo) position.do_move(last);
}

}  // namespace tavlon
