#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/codecs/bit_io.h"
#include "types/moves.h"

namespace tavlon {

// Where one state message lies in the file.
struct SbkStateRef {
  bool has_id = false;
  std::int32_t state_id = 0;  // the first field 1 with wire type 0
  std::uint64_t payload_offset = 0;
  std::uint64_t payload_length = 0;
};

struct SbkMoveRecord {
  std::optional<std::int32_t> raw_move;
  std::optional<std::int32_t> evaluation;
  std::optional<std::int32_t> weight;
  std::optional<std::int32_t> next_state_id;
};

struct SbkEval {
  std::optional<std::int32_t> evaluation_value;
  std::optional<std::int32_t> depth;
  std::optional<std::int32_t> sel_depth;
  std::optional<std::int64_t> nodes;
  std::optional<std::string> variation;
  std::optional<std::string> engine_name;
};

// One state message decoded whole.
struct SbkState {
  std::optional<std::int32_t> state_id;
  std::optional<std::int32_t> games;
  std::optional<std::int32_t> won_black;
  std::optional<std::int32_t> won_white;
  std::optional<std::string> sfen;
  std::optional<std::string> comment;
  std::vector<SbkMoveRecord> moves;
  std::vector<SbkEval> evals;
};

// A state the opening walk reached, with the position it was given.
struct SbkPositionRow {
  PositionBytes packed{};
  std::uint64_t state_index = 0;
  std::uint16_t ply = 0;
};

// A move of an entry: only moves whose word decodes are listed.
struct SbkMove {
  std::optional<std::int32_t> evaluation;
  std::optional<std::int32_t> weight;
  std::optional<std::int32_t> next_state_id;
  std::int32_t raw_move = 0;
  Move move;
};

struct SbkEntry {
  std::string sfen;
  std::vector<SbkMove> moves;
  std::vector<SbkEval> evals;
  std::optional<std::string> comment;
  std::optional<std::int32_t> state_id;
  std::optional<std::int32_t> games;
  std::optional<std::int32_t> won_black;
  std::optional<std::int32_t> won_white;
  std::uint64_t state_index = 0;
};

}  // namespace tavlon
