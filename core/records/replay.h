#pragma once

#include <cstdint>
#include <expected>

#include "board/position/position.h"
#include "board/position/sfen_error.h"
#include "records/record.h"
#include "records/record_error.h"

namespace tavlon {

// The position a record starts from: its start, or the standard start position.
Position record_start_position(const Record& record);

// The editor's legality test of a 16-bit move: pseudo-legal (no piece field to compare), the
// promotion zone, then king safety and pins.
bool is_legal_record_move(const Position& position, Move move);

// The move widened for Position::do_move when the editor's test accepts it; IllegalMove
// otherwise, and PlyOverflow when the 16-bit game ply is already at its largest, so that it
// never wraps into a wrong position.
std::expected<Move32, RecordError> check_record_move(const Position& position, Move move);
// The same test of a move already widened by its caller, whose piece must then be the one the
// move leaves on its destination.
std::expected<void, RecordError> check_record_move32(const Position& position, Move32 move);
// check_record_move, then the move made.
std::expected<void, RecordError> play_record_move(Position& position, Move move);

// Called after each move of a long replay: every 200th call rebuilds the position from its own
// SFEN and makes it the root of a fresh state stack, so the stack stays short.
std::expected<void, SfenError> compact_replay_state(Position& position, uint64_t& counter);

}  // namespace tavlon
