#pragma once

#include "board/codecs/bit_io.h"
#include "training/hcpe_error.h"
#include "types/color.h"
#include "types/game_result.h"

#include <array>
#include <cstdint>
#include <expected>
#include <string_view>

namespace tavlon {

// The 40-byte PackedSfenValue row: packed position, then little-endian score, move, game ply,
// game result and one padding byte.
struct PsvRow {
  PositionBytes position;
  int16_t score;
  uint16_t move;
  uint16_t game_ply;
  uint8_t game_result;

  std::array<uint8_t, 40> bytes() const;
};

// The 38-byte HuffmanCodedPosAndEval row: HuffmanCodedPos, then little-endian evaluation, Apery
// best move, hcpe result code and one padding byte.
struct HcpeRow {
  PositionBytes position;
  int16_t eval;
  uint16_t best_move;
  uint8_t game_result;

  std::array<uint8_t, 38> bytes() const;
};

// The largest magnitude of a row's evaluation: -32768 has no negation in 16 bits, so the range is
// kept symmetric for the side-to-move flips trainers make.
inline constexpr int16_t ROW_EVAL_LIMIT = 32767;

// A row's evaluation from a record's: a record holds Black's view, as CSA and KIF comments give
// it, a row the side to move's, so the value is negated when White is to move, then clamped to
// ±ROW_EVAL_LIMIT.
int16_t row_eval(int16_t black_eval, Color side_to_move);

// hcpe result codes: 0 draw, 1 Black won, 2 White won.
std::expected<uint8_t, HcpeError> hcpe_result_of(GameResult result);
std::expected<uint8_t, HcpeError> hcpe_result_of_code(int8_t code);
// "BLACK_WIN", "WHITE_WIN" or "DRAW" in any ASCII letter case.
std::expected<uint8_t, HcpeError> hcpe_result_of_name(std::string_view name);

}  // namespace tavlon
