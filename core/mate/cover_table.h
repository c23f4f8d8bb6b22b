#pragma once

#include <array>
#include <cstdint>

#include "mate/escapes.h"
#include "mate/neighbors.h"
#include "types/color.h"
#include "types/hand.h"
#include "types/piece.h"
#include "types/square.h"

namespace tavlon {

// The kinds a checking piece can have after its move, as the cover table tells them apart: the
// four promoted minor pieces move as a gold, and pawns and knights never appear (from where they
// check they attack no neighbour of the king, so they cover no escape). The five kinds a hand
// holds come first.
enum CoverKind : uint8_t {
  COVER_LANCE, COVER_SILVER, COVER_GOLD, COVER_BISHOP, COVER_ROOK, COVER_HORSE, COVER_DRAGON, COVER_KIND_NB,
};
inline constexpr int DROPPED_KIND_NB = COVER_HORSE;

inline constexpr std::array<PieceType, COVER_KIND_NB> COVER_KIND_TYPES{LANCE, SILVER, GOLD, BISHOP,
                                                                       ROOK, HORSE, DRAGON};

// Checks from two or more squares away: along a line by a lance, bishop or rook from any distance,
// by a horse or dragon from exactly two (farther away they cover what a bishop or rook does).
// A FarCheck bit is the bit of its CoverKind, so the dropped kinds of a set are its low five bits.
enum FarCheck : uint8_t {
  FAR_LANCE = 1u << COVER_LANCE, FAR_BISHOP = 1u << COVER_BISHOP, FAR_ROOK = 1u << COVER_ROOK,
  FAR_HORSE = 1u << COVER_HORSE, FAR_DRAGON = 1u << COVER_DRAGON,
};

// For one escape pattern, per neighbour direction of the king: which checks from there also
// attack every escape, the king having left its square. `movers`: the reach groups of our
// pieces that, moving to that neighbour and promoting where their kind may, would give one;
// `drops`: the kinds (bit per CoverKind) whose drop there would; `far`: the checks from farther
// along that direction that would. Directions count as neighbor_pattern does; the table knows
// nothing of the board's edges.
struct CoverEntry {
  std::array<uint8_t, NEIGHBOR_NB> movers;
  std::array<uint8_t, NEIGHBOR_NB> drops;
  std::array<uint8_t, NEIGHBOR_NB> far;
};

namespace cover_detail {

// Geometry around a king in the centre, over an empty board: a piece in between could only take
// cover away, and a proof that no check covers every escape may count too much cover, never too
// little.
inline constexpr Square CENTRE = SQ_5E;

// The neighbours a piece of this kind and side covers from `from` (never `from` itself, so an
// escape it stands on stays open), or NO_CHECK when it gives no check from there.
inline constexpr int NO_CHECK = -1;
constexpr int checking_cover(PieceType pt, Color side, Square from) {
  const Bitboard attacks = empty_board_attacks(pt, from, side);
  return attacks.test(CENTRE) ? neighbor_pattern(attacks, CENTRE) : NO_CHECK;
}

// Per side and kind, the cover of a check from each neighbour, and from two squares away in each
// direction (sliders only).
struct KindCover {
  std::array<int, NEIGHBOR_NB> adjacent;
  std::array<int, NEIGHBOR_NB> distant;
};

inline constexpr auto KIND_COVER = [] {
  std::array<std::array<KindCover, COVER_KIND_NB>, COLOR_NB> table{};
  for (const Color side : {BLACK, WHITE}) {
    for (int kind = 0; kind < COVER_KIND_NB; ++kind) {
      const PieceType pt = COVER_KIND_TYPES[kind];
      for (int k = 0; k < NEIGHBOR_NB; ++k) {
        const Square near = NEIGHBOR_SQUARES[CENTRE][k];
        table[side][kind].adjacent[k] = checking_cover(pt, side, near);
        table[side][kind].distant[k] = is_slider(pt) ? checking_cover(pt, side, NEIGHBOR_SQUARES[near][k]) : NO_CHECK;
      }
    }
  }
  return table;
}();

constexpr bool covers_all(int cover, int escapes) { return cover != NO_CHECK && (escapes & ~cover) == 0; }

// The reach groups whose pieces may stand on a square as this kind after their move. A bishop or
// rook is counted where its horse or dragon covers, which covers all that it would.
inline constexpr std::array<uint8_t, COVER_KIND_NB> MOVERS_OF_KIND{
    1u << REACH_LANCE, 1u << REACH_SILVER, 1u << REACH_MINOR | 1u << REACH_LANCE | 1u << REACH_SILVER,
    0, 0, 1u << REACH_BISHOP, 1u << REACH_ROOK};
inline constexpr std::array<uint8_t, COVER_KIND_NB> FAR_OF_KIND{FAR_LANCE, 0, 0, FAR_BISHOP, FAR_ROOK,
                                                                FAR_HORSE, FAR_DRAGON};

}  // namespace cover_detail

// COVER_TABLE[side][escape pattern].
inline constexpr auto COVER_TABLE = [] {
  using namespace cover_detail;
  std::array<std::array<CoverEntry, 256>, COLOR_NB> table{};
  for (const Color side : {BLACK, WHITE}) {
    for (int escapes = 0; escapes < 256; ++escapes) {
      CoverEntry& entry = table[side][escapes];
      for (int kind = 0; kind < COVER_KIND_NB; ++kind) {
        for (int k = 0; k < NEIGHBOR_NB; ++k) {
          if (covers_all(KIND_COVER[side][kind].adjacent[k], escapes)) {
            entry.movers[k] |= MOVERS_OF_KIND[kind];
            if (kind < DROPPED_KIND_NB) entry.drops[k] |= static_cast<uint8_t>(1u << kind);
          }
          if (covers_all(KIND_COVER[side][kind].distant[k], escapes)) entry.far[k] |= FAR_OF_KIND[kind];
        }
      }
    }
  }
  return table;
}();

// The fields of a Hand that hold the kinds of a drops bit set.
inline constexpr auto DROPPED_KIND_FIELDS = [] {
  std::array<uint32_t, 1u << DROPPED_KIND_NB> table{};
  for (unsigned kinds = 0; kinds < table.size(); ++kinds) {
    for (int kind = 0; kind < DROPPED_KIND_NB; ++kind) {
      const HandPiece hp = to_hand_piece(COVER_KIND_TYPES[kind]);
      if ((kinds >> kind & 1) != 0) table[kinds] |= uint32_t{HAND_MAX_COUNT[hp]} << HAND_SHIFT[hp];
    }
  }
  return table;
}();

}  // namespace tavlon
