#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "records/record.h"
#include "training/rows.h"

namespace tavlon {

// A game's hcpe result code by its outcome, whatever ended it: 1 for any win of Black (a
// declaration, a timeout, an illegal move included), 2 for any win of White, 0 for any draw;
// nothing for a game without an outcome (paused, invalid, an error).
std::optional<uint8_t> hcpe_outcome_code(GameResult result);

// The largest magnitude of a row's evaluation: -32768 has no negation in 16 bits, so the range is
// kept symmetric for the side-to-move flips trainers make.
inline constexpr int16_t HCPE_EVAL_LIMIT = 32767;

// The hcpe rows of a record's main line: before each move, the position, the move's evaluation
// clamped to HCPE_EVAL_LIMIT (0 where it has none), the move as the best move and the game's
// outcome code. A failure gives why the record has no rows: no outcome, a position the 32 bytes
// cannot hold, or an illegal move.
std::expected<std::vector<HcpeRow>, std::string> collect_hcpe_rows(const Record& record);

}  // namespace tavlon
