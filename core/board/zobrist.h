#pragma once

#include <array>
#include <cstdint>

namespace tavlon {

// The Zobrist keys are fixed constants: the static book files store position keys built from
// them. They are the outputs of the xorshift64* generator seeded with 20151225, taking every
// fourth output: the side key, the pawn seed, then the piece-square keys (pieces 1-31, squares
// 0-80, piece-major), then the hand keys (colour-major, kinds 1-7).
namespace zobrist_detail {

class KeyStream {
 public:
  constexpr std::uint64_t next_key() {
    std::uint64_t key = output();
    for (int skipped = 0; skipped < 3; ++skipped) {
      output();
    }
    return key;
  }

 private:
  constexpr std::uint64_t output() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 2685821657736338717ULL;
  }

  std::uint64_t state_ = 20151225;
};

struct ZobristTables {
  std::uint64_t side = 0;
  std::uint64_t pawn_seed = 0;
  std::array<std::array<std::uint64_t, 82>, 32> psq{};
  std::array<std::array<std::uint64_t, 8>, 2> hand{};
};

consteval ZobristTables generate_zobrist_tables() {
  ZobristTables tables;
  KeyStream stream;
  tables.side = stream.next_key();
  tables.pawn_seed = stream.next_key();
  // Row 0 (no piece) and column 81 (no square) stay zero.
  for (std::size_t piece = 1; piece < 32; ++piece) {
    for (std::size_t square = 0; square < 81; ++square) {
      tables.psq[piece][square] = stream.next_key();
    }
  }
  for (std::size_t color = 0; color < 2; ++color) {
    for (std::size_t kind = 1; kind < 8; ++kind) {
      tables.hand[color][kind] = stream.next_key();
    }
  }
  return tables;
}

inline constexpr ZobristTables ZOBRIST_TABLES = generate_zobrist_tables();

}  // namespace zobrist_detail

inline constexpr std::uint64_t ZOBRIST_SIDE = zobrist_detail::ZOBRIST_TABLES.side;
inline constexpr std::uint64_t ZOBRIST_PAWN_SEED = zobrist_detail::ZOBRIST_TABLES.pawn_seed;
// [piece][square]: a piece byte 0-31 and a square 0-81.
inline constexpr const std::array<std::array<std::uint64_t, 82>, 32>& ZOBRIST_PSQ =
  zobrist_detail::ZOBRIST_TABLES.psq;
// [colour][piece type]: the key of one held piece of type 1-7; entry 0 is zero.
inline constexpr const std::array<std::array<std::uint64_t, 8>, 2>& ZOBRIST_HAND =
  zobrist_detail::ZOBRIST_TABLES.hand;

}  // namespace tavlon
