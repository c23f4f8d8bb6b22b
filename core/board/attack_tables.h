#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <source_location>

#include "types/bitboard.h"
#include "types/color.h"
#include "types/internal_error.h"
#include "types/piece.h"
#include "types/square.h"

namespace tavlon {

// File and rank index of each square; square 81 (none) has 255 in both.
inline constexpr std::array<uint8_t, SQ_NB + 1> FILE_OF_SQUARE = [] {
  std::array<uint8_t, SQ_NB + 1> table{};
  for (int s = 0; s < SQ_NB; ++s) table[s] = file_of(Square(s));
  table[SQ_NONE] = 255;
  return table;
}();
inline constexpr std::array<uint8_t, SQ_NB + 1> RANK_OF_SQUARE = [] {
  std::array<uint8_t, SQ_NB + 1> table{};
  for (int s = 0; s < SQ_NB; ++s) table[s] = rank_of(Square(s));
  table[SQ_NONE] = 255;
  return table;
}();

// Walks from the square by (file step, rank step), adding each square reached and stopping at
// the edge or after the first occupied square. The slow reference every table is built from.
constexpr Bitboard ray_attacks(Square sq, int8_t file_step, int8_t rank_step, const Bitboard& occupancy) {
  Bitboard attacks;
  if (sq >= SQ_NB || (file_step == 0 && rank_step == 0)) return attacks;
  // Unsigned bytes: a step below 0 wraps to 255 and ends the walk like a step past 8.
  uint8_t file = file_of(sq);
  uint8_t rank = rank_of(sq);
  for (;;) {
    file = static_cast<uint8_t>(file + file_step);
    rank = static_cast<uint8_t>(rank + rank_step);
    if (file >= FILE_NB || rank >= RANK_NB) break;
    const Square to = make_square(File(file), Rank(rank));
    attacks.set(to);
    if (occupancy.test(to)) break;
  }
  return attacks;
}

namespace attack_detail {

struct Step {
  int8_t file;
  int8_t rank;
};

// Black's steps; White's are the same with both steps negated.
template <size_t N>
constexpr std::array<std::array<Bitboard, COLOR_NB>, SQ_NB> step_table(const std::array<Step, N>& black_steps) {
  std::array<std::array<Bitboard, COLOR_NB>, SQ_NB> table{};
  for (int s = 0; s < SQ_NB; ++s) {
    for (const Step step : black_steps) {
      // A full occupancy stops every walk after its first step.
      table[s][BLACK] |= ray_attacks(Square(s), step.file, step.rank, BB_ALL);
      table[s][WHITE] |= ray_attacks(Square(s), static_cast<int8_t>(-step.file), static_cast<int8_t>(-step.rank), BB_ALL);
    }
  }
  return table;
}

constexpr Bitboard empty_ray(int s, int file_step, int rank_step) {
  return ray_attacks(Square(s), static_cast<int8_t>(file_step), static_cast<int8_t>(rank_step), BB_EMPTY);
}

// Groups of words of the split slider tables, aligned so a pair loads as one 128-bit value.
template <size_t N>
struct alignas(16) SplitRays {
  uint64_t word[N];
};

}  // namespace attack_detail

inline constexpr auto PAWN_ATTACKS = attack_detail::step_table<1>({{{0, -1}}});
inline constexpr auto KNIGHT_ATTACKS = attack_detail::step_table<2>({{{-1, -2}, {1, -2}}});
inline constexpr auto SILVER_ATTACKS =
    attack_detail::step_table<5>({{{-1, -1}, {0, -1}, {1, -1}, {-1, 1}, {1, 1}}});
// Also the attacks of the four promoted minors.
inline constexpr auto GOLD_ATTACKS =
    attack_detail::step_table<6>({{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {0, 1}}});
inline constexpr std::array<Bitboard, SQ_NB> KING_ATTACKS = [] {
  std::array<Bitboard, SQ_NB> table{};
  for (int s = 0; s < SQ_NB; ++s) table[s] = SILVER_ATTACKS[s][BLACK] | GOLD_ATTACKS[s][BLACK];
  return table;
}();

inline constexpr std::array<Bitboard, FILE_NB> FILE_MASKS = [] {
  std::array<Bitboard, FILE_NB> table{};
  for (int s = 0; s < SQ_NB; ++s) table[file_of(Square(s))].set(Square(s));
  return table;
}();

// Empty-board rays, the square itself excluded: steps -1, +9, +1, -9.
inline constexpr auto ROOK_RAYS = [] {
  std::array<std::array<Bitboard, 4>, SQ_NB> table{};
  using attack_detail::empty_ray;
  for (int s = 0; s < SQ_NB; ++s) {
    table[s] = {empty_ray(s, 0, -1), empty_ray(s, 1, 0), empty_ray(s, 0, 1), empty_ray(s, -1, 0)};
  }
  return table;
}();

// Empty-board rays of steps +8, +10, -8, -10.
inline constexpr auto DIAGONAL_RAYS = [] {
  std::array<std::array<Bitboard, 4>, SQ_NB> table{};
  using attack_detail::empty_ray;
  for (int s = 0; s < SQ_NB; ++s) {
    table[s] = {empty_ray(s, 1, -1), empty_ray(s, 1, 1), empty_ray(s, -1, 1), empty_ray(s, -1, -1)};
  }
  return table;
}();

// The split tables of the slider method. Words holding a ray toward lower squares are stored
// byte-reversed: such rays have at most one square per byte, so reversing the bytes reverses
// the order of their squares and puts the nearest one at the lowest bit.
//   FILE_RAYS:      toward rank a (first word, second word), toward rank i (first, second)
//   RANK_RAYS:      +9 first, -9 second reversed, +9 second, -9 first reversed
//   DIAGONAL_MASKS: +8 first, -10 second rev., +10 first, -8 second rev.,
//                   +8 second, -10 first rev., +10 second, -8 first rev.
// Words 0-3 (0-1 for ranks) are the parts each ray meets first, the rest the parts it meets second.
inline constexpr auto FILE_RAYS = [] {
  std::array<attack_detail::SplitRays<4>, SQ_NB> table{};
  for (int s = 0; s < SQ_NB; ++s) {
    const Bitboard up = ROOK_RAYS[s][0];
    const Bitboard down = ROOK_RAYS[s][2];
    table[s] = {{up.first(), up.second(), down.first(), down.second()}};
  }
  return table;
}();

inline constexpr auto RANK_RAYS = [] {
  std::array<attack_detail::SplitRays<4>, SQ_NB> table{};
  for (int s = 0; s < SQ_NB; ++s) {
    const Bitboard east = ROOK_RAYS[s][1];  // +9
    const Bitboard west = ROOK_RAYS[s][3];  // -9
    table[s] = {{east.first(), std::byteswap(west.second()), east.second(), std::byteswap(west.first())}};
  }
  return table;
}();

inline constexpr auto DIAGONAL_MASKS = [] {
  std::array<attack_detail::SplitRays<8>, SQ_NB> table{};
  for (int s = 0; s < SQ_NB; ++s) {
    const Bitboard p8 = DIAGONAL_RAYS[s][0];
    const Bitboard p10 = DIAGONAL_RAYS[s][1];
    const Bitboard m8 = DIAGONAL_RAYS[s][2];
    const Bitboard m10 = DIAGONAL_RAYS[s][3];
    table[s] = {{p8.first(), std::byteswap(m10.second()), p10.first(), std::byteswap(m8.second()),
                 p8.second(), std::byteswap(m10.first()), p10.second(), std::byteswap(m8.first())}};
  }
  return table;
}();

namespace attack_detail {

// Nearest blocker toward higher bits: the ray bits up to and including the lowest occupied one.
constexpr uint64_t toward_higher(uint64_t mask, uint64_t occupancy) {
  return mask & (occupancy ^ ((occupancy & mask) - 1));
}

// Nearest blocker toward lower bits inside one word (files only): from the highest occupied ray
// bit up to the piece; the "| 1" keeps the whole mask when nothing on the ray is occupied.
constexpr uint64_t toward_lower(uint64_t mask, uint64_t occupancy) {
  const int shift = std::bit_width((occupancy & mask) | 1) - 1;
  return (mask >> shift) << shift;
}

struct RayParts {
  uint64_t near;
  uint64_t far;
};

// A ray that meets one word first (near) and then the other (far). The far part subtracts 1 only
// when the near part holds no blocker; subtracting 0 makes its expression empty.
constexpr RayParts split_ray(uint64_t near_mask, uint64_t near_occupancy, uint64_t far_mask,
                             uint64_t far_occupancy) {
  const uint64_t near_hits = near_occupancy & near_mask;
  const uint64_t carry = static_cast<uint64_t>(near_hits == 0);
  return {near_mask & (near_occupancy ^ (near_hits - 1)),
          far_mask & (far_occupancy ^ ((far_occupancy & far_mask) - carry))};
}

// Every caller passes a square taken from a bitboard or already tested against the board.
constexpr void check_slider_square(Square sq, std::source_location location = std::source_location::current()) {
  debug_assert(sq < SQ_NB, "index out of range", location);
}

}  // namespace attack_detail

constexpr Bitboard bishop_attacks(Square sq, const Bitboard& occupancy) {
  using namespace attack_detail;
  check_slider_square(sq);
  const uint64_t* mask = DIAGONAL_MASKS[sq].word;
  const uint64_t o1 = occupancy.first();
  const uint64_t o2 = occupancy.second();
  const uint64_t r1 = std::byteswap(o1);
  const uint64_t r2 = std::byteswap(o2);
  const RayParts p8 = split_ray(mask[0], o1, mask[4], o2);
  const RayParts m10 = split_ray(mask[1], r2, mask[5], r1);
  const RayParts p10 = split_ray(mask[2], o1, mask[6], o2);
  const RayParts m8 = split_ray(mask[3], r2, mask[7], r1);
  return {p8.near | p10.near | std::byteswap(m10.far | m8.far),
          p8.far | p10.far | std::byteswap(m10.near | m8.near)};
}

constexpr Bitboard rook_attacks(Square sq, const Bitboard& occupancy) {
  using namespace attack_detail;
  check_slider_square(sq);
  const uint64_t* file = FILE_RAYS[sq].word;
  const uint64_t* rank = RANK_RAYS[sq].word;
  const uint64_t o1 = occupancy.first();
  const uint64_t o2 = occupancy.second();
  const RayParts east = split_ray(rank[0], o1, rank[2], o2);
  const RayParts west = split_ray(rank[1], std::byteswap(o2), rank[3], std::byteswap(o1));
  // The file lies in one word; the other word's file masks are zero and contribute nothing.
  return {toward_lower(file[0], o1) | toward_higher(file[2], o1) | east.near | std::byteswap(west.far),
          toward_lower(file[1], o2) | toward_higher(file[3], o2) | east.far | std::byteswap(west.near)};
}

// Black's lance looks toward rank a (lower squares), White's toward rank i.
template <Color C>
constexpr Bitboard lance_attacks(Square sq, const Bitboard& occupancy) {
  using namespace attack_detail;
  check_slider_square(sq);
  const uint64_t* file = FILE_RAYS[sq].word;
  if constexpr (C == BLACK) {
    return {toward_lower(file[0], occupancy.first()), toward_lower(file[1], occupancy.second())};
  } else {
    return {toward_higher(file[2], occupancy.first()), toward_higher(file[3], occupancy.second())};
  }
}

constexpr Bitboard lance_attacks(Color c, Square sq, const Bitboard& occupancy) {
  return c == BLACK ? lance_attacks<BLACK>(sq, occupancy) : lance_attacks<WHITE>(sq, occupancy);
}

// The slider's attacks first: its square check must come before the king table is indexed,
// and the operands of | may be evaluated in either order.
constexpr Bitboard horse_attacks(Square sq, const Bitboard& occupancy) {
  const Bitboard diagonals = bishop_attacks(sq, occupancy);
  return diagonals | KING_ATTACKS[sq];
}

constexpr Bitboard dragon_attacks(Square sq, const Bitboard& occupancy) {
  const Bitboard lines = rook_attacks(sq, occupancy);
  return lines | KING_ATTACKS[sq];
}

// The squares a piece of this type and colour on `sq` attacks; empty for types 0 and 15.
constexpr Bitboard attacks_from(PieceType pt, Square sq, Color c, const Bitboard& occupancy) {
  switch (pt) {
    case PAWN: return PAWN_ATTACKS[sq][c];
    case LANCE: return lance_attacks(c, sq, occupancy);
    case KNIGHT: return KNIGHT_ATTACKS[sq][c];
    case SILVER: return SILVER_ATTACKS[sq][c];
    case BISHOP: return bishop_attacks(sq, occupancy);
    case ROOK: return rook_attacks(sq, occupancy);
    case GOLD:
    case PRO_PAWN:
    case PRO_LANCE:
    case PRO_KNIGHT:
    case PRO_SILVER: return GOLD_ATTACKS[sq][c];
    case KING: return KING_ATTACKS[sq];
    case HORSE: return horse_attacks(sq, occupancy);
    case DRAGON: return dragon_attacks(sq, occupancy);
    default: return BB_EMPTY;
  }
}

}  // namespace tavlon
