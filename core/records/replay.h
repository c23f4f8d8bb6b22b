#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>

#include "board/position/position.h"
#include "records/record.h"
#include "records/record_error.h"

namespace tavlon {

// The position a record starts from: its start, or the standard start position.
Position record_start_position(const Record& record);

// The editor's legality test of a 16-bit move: pseudo-legal (no piece field to compare), the
// promotion zone, then king safety and pins.
bool is_legal_record_move(const Position& position, Move move);

// The move widened for Position::do_move when the editor's test accepts it; IllegalMove
// otherwise, and, when asked to refuse it, PlyOverflow when the 16-bit game ply is already at
// its largest, so that a format that prints the ply never sees it wrap.
std::expected<Move32, RecordError> check_record_move(const Position& position, Move move, bool refuse_ply_overflow);
// The same test of a move already widened by its caller, whose piece must then be the one the
// move leaves on its destination.
std::expected<void, RecordError> check_record_move32(const Position& position, Move32 move, bool refuse_ply_overflow);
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
