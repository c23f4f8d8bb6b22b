#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "board/position/position.h"
#include "records/record.h"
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

// The largest magnitude of a row's evaluation: -32768 has no negation in 16 bits, so the range is
// kept symmetric for the side-to-move flips trainers make.
inline constexpr int16_t HCPE_EVAL_LIMIT = 32767;

// The evaluation of a row: the engine information's, clamped to HCPE_EVAL_LIMIT, 0 where it has
// none; a node's, or a move's annotation read before it is in a record.
int16_t hcpe_eval(const std::optional<EngineInfo>& info);
int16_t hcpe_eval(const RecordNode& node);

// The hcpe rows of a record's main line: before each move, the position, the move's evaluation
// clamped to HCPE_EVAL_LIMIT (0 where it has none), the move as the best move and the game's
// outcome code. A failure gives why the record has no rows: no outcome, a position the 32 bytes
// cannot hold, or an illegal move.
std::expected<std::vector<HcpeRow>, std::string> collect_hcpe_rows(const Record& record);

}  // namespace tavlon
