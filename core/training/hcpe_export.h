#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "board/position/position.h"
#include "records/record.h"
#include "training/row_skip.h"
#include "training/rows.h"

namespace tavlon {

// A game's hcpe result code by its outcome, whatever ended it: 1 for any win of Black (a
// declaration, a timeout, an illegal move included), 2 for any win of White, 0 for any draw;
// nothing for a game without an outcome (paused, invalid, an error).
std::optional<uint8_t> hcpe_outcome_code(GameResult result);

// hcpe_outcome_code, or why the record has no rows.
std::expected<uint8_t, std::string> hcpe_outcome(const Record& record);

// The position of a row, or why a row cannot hold it.
std::expected<PositionBytes, std::string> hcpe_position(const Position& position);

// The evaluation of a row whose position has `side_to_move` to move: row_eval of the engine
// information's, 0 where it has none; a node's, or a move's annotation read before it is in a
// record.
int16_t hcpe_eval(const std::optional<EngineInfo>& info, Color side_to_move);
int16_t hcpe_eval(const RecordNode& node, Color side_to_move);

// The hcpe rows of a record's main line: before each move, the position, the move's evaluation
// as row_eval turns it to the side to move (0 where it has none), the move as the best move and
// the game's outcome code. A failure gives why the record has no rows: no outcome, a position the
// 32 bytes cannot hold, or an illegal move.
std::expected<std::vector<HcpeRow>, std::string> collect_hcpe_rows(const Record& record);

// The rows the hcpe command writes: collect_hcpe_rows', or why it skips the record, a game
// without moves included.
std::expected<std::vector<HcpeRow>, RowSkip> hcpe_command_rows(const Record& record);

}  // namespace tavlon
