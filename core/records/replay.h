#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <utility>

#include "board/position/position.h"
#include "records/record.h"
#include "records/record_error.h"

namespace tavlon {

// The position a record starts from: its start, or the standard start position.
Position record_start_position(const Record& record);

// The tests below are inline: every replay of a record asks one of them once per move.

// The editor's legality test of a move already widened by its caller, whose piece must then be
// the one the move leaves on its destination; nothing to compare when it is NO_PIECE.
inline bool is_legal_record_move32(const Position& position, Move32 move) {
  // The special values are never moves here, whatever the squares their bits would name.
  return move.move().is_normal() && position.is_legal_move32(move);
}
// The editor's legality test of a 16-bit move: pseudo-legal, the promotion zone, then king
// safety and pins.
inline bool is_legal_record_move(const Position& position, Move move) {
  return is_legal_record_move32(position, Move32(move, NO_PIECE));
}

// is_legal_record_move32, then, when asked to, PlyOverflow when the 16-bit game ply is already at
// its largest, so that a format that prints the ply never sees it wrap.
inline std::expected<void, RecordError> check_record_move32(const Position& position, Move32 move,
                                                            bool refuse_ply_overflow) {
  if (!is_legal_record_move32(position, move)) [[unlikely]] return std::unexpected(RecordError::illegal_move());
  if (refuse_ply_overflow && position.game_ply() == std::numeric_limits<uint16_t>::max()) [[unlikely]] {
    return std::unexpected(RecordError::ply_overflow());
  }
  return {};
}
// The same test of a 16-bit move, widened for Position::do_move when it passes.
inline std::expected<Move32, RecordError> check_record_move(const Position& position, Move move,
                                                            bool refuse_ply_overflow) {
  if (auto checked = check_record_move32(position, Move32(move, NO_PIECE), refuse_ply_overflow); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return position.move32_from_move(move);
}
// check_record_move, then the move made.
std::expected<void, RecordError> play_record_move(Position& position, Move move, bool refuse_ply_overflow);

// Whether the move widens on the position: its origin holds a piece of the side to move that
// can promote as asked, or it drops a kind a hand can hold. Of the moves the legality test
// refuses, those that widen are illegal there and the others name no piece that could move.
bool record_move_widens(const Position& position, Move move);

// A long replay (the walk's, the bounded editor's) rebuilds its position's state stack after this
// many moves, so that the stack stays short however long the line.
inline constexpr std::size_t STATE_STACK_REBUILD_INTERVAL = 200;

// Makes the position, from its compact state, the root of a fresh state stack that still holds
// its last move (a 同 written after it names that move's destination).
void rebuild_state_stack(Position& position);

}  // namespace tavlon
