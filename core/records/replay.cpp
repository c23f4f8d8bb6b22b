#include "records/replay.h"

#include <limits>

namespace tavlon {

namespace {

bool is_legal_record_move32(const Position& position, Move32 move) {
  // The special values are never moves here, whatever the squares their bits would name.
  return move.move().is_normal() && position.is_legal_move32(move);
}

}  // namespace

Position record_start_position(const Record& record) {
  const std::optional<PositionState>& start = record.start();
  return start ? Position::from_position_state(*start) : Position();
}

bool is_legal_record_move(const Position& position, Move move) {
  return is_legal_record_move32(position, Move32(move, NO_PIECE));
}

std::expected<Move32, RecordError> check_record_move(const Position& position, Move move, bool refuse_ply_overflow) {
  if (auto checked = check_record_move32(position, Move32(move, NO_PIECE), refuse_ply_overflow); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return position.move32_from_move(move);
}

std::expected<void, RecordError> check_record_move32(const Position& position, Move32 move, bool refuse_ply_overflow) {
  if (!is_legal_record_move32(position, move)) return std::unexpected(RecordError::illegal_move());
  if (refuse_ply_overflow && position.game_ply() == std::numeric_limits<uint16_t>::max()) {
    return std::unexpected(RecordError::ply_overflow());
  }
  return {};
}

std::expected<void, RecordError> play_record_move(Position& position, Move move, bool refuse_ply_overflow) {
  const auto widened = check_record_move(position, move, refuse_ply_overflow);
  if (!widened) return std::unexpected(widened.error());
  position.do_move(*widened);
  return {};
}

bool record_move_widens(const Position& position, Move move) { return position.move32_from_move(move).move().is_normal(); }

void rebuild_state_stack(Position& position) {
  const Move32 last = position.last_move();
  // Taken back before the rebuild and made again after it.
  const bool redo = last.move().is_normal() && position.undo_move().has_value();
  position.set_from_state(position.to_position_state());
  if (redo) position.do_move(last);
}

}  // namespace tavlon
