#include <gtest/gtest.h>

#include <random>

#include "core/square_sets.h"

#include "board/attack_tables.h"
#include "mate/neighbors.h"
#include "mate/table.h"

namespace tavlon {
namespace {

using test::squares;

struct PatternCase {
  Square square;
  Bitboard set;
  uint8_t pattern;
};

class NeighborPattern : public testing::TestWithParam<PatternCase> {};

TEST_P(NeighborPattern, BitPerOnBoardNeighbourInTheSet) {
  EXPECT_EQ(neighbor_pattern(GetParam().set, GetParam().square), GetParam().pattern);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, NeighborPattern,
    testing::Values(PatternCase{SQ_5E, BB_ALL, 0xFF}, PatternCase{SQ_5E, BB_EMPTY, 0},
                    // 1a has only 2a (direction 2), 2b (3) and 1b (4).
                    PatternCase{SQ_1A, BB_ALL, 0b0001'1100},
                    // 9i has only 9h (0), 8i (6) and 8h (7).
                    PatternCase{SQ_9I, BB_ALL, 0b1100'0001},
                    // 7i's neighbour 8i lies in the second word.
                    PatternCase{SQ_7I, squares({SQ_8I}), 0b0000'0100},
                    // 5d is direction 0, 6f direction 3, 4e direction 6.
                    PatternCase{SQ_5E, squares({SQ_5D, SQ_4E, SQ_6F}), 0b0100'1001}));

// On every square, neighbor_pattern reads any set of squares as the neighbours it holds: each
// pattern's own neighbours with noise far from the square, and random sets of squares, so that
// wrapping past an edge or across the words would show.
TEST(NeighborPattern, ReadsTheNeighboursOnEverySquare) {
  std::mt19937_64 rng(81);
  const auto read_one_by_one = [](const Bitboard& bb, Square sq) {
    uint8_t pattern = 0;
    for (int k = 0; k < NEIGHBOR_NB; ++k) {
      const Square neighbor = NEIGHBOR_SQUARES[sq][k];
      if (neighbor != SQ_NONE && bb.test(neighbor)) pattern |= static_cast<uint8_t>(1u << k);
    }
    return pattern;
  };
  for (int s = 0; s < SQ_NB; ++s) {
    const Square sq = Square(s);
    for (int pattern = 0; pattern < 256; ++pattern) {
      Bitboard squares;
      for (int k = 0; k < NEIGHBOR_NB; ++k) {
        if ((pattern >> k & 1) != 0 && NEIGHBOR_SQUARES[sq][k] != SQ_NONE) squares.set(NEIGHBOR_SQUARES[sq][k]);
      }
      const Bitboard noise(rng() & Bitboard::FIRST_MASK, rng() & Bitboard::SECOND_MASK);
      ASSERT_EQ(neighbor_pattern(squares | noise.andnot(KING_ATTACKS[sq]), sq), read_one_by_one(squares, sq))
          << "square " << s << " pattern " << pattern;
      ASSERT_EQ(neighbor_pattern(noise, sq), read_one_by_one(noise, sq)) << "square " << s;
    }
  }
}

// The neighbours of 5e that a piece of this kind dropped on neighbour c covers, read from the
// attack tables on a board where only the dropped piece stands (the king has moved away).
uint8_t covered_by_attacks(HandPiece kind, Color side, int c) {
  const Square from = NEIGHBOR_SQUARES[SQ_5E][c];
  const Bitboard attacks = attacks_from(to_piece_type(kind), from, side, square_bb(from));
  uint8_t pattern = 0;
  for (int j = 0; j < NEIGHBOR_NB; ++j) {
    const Square to = NEIGHBOR_SQUARES[SQ_5E][j];
    // A piece stands on its own square; the table counts that as covered for all but the lance.
    const bool covered = to == from ? kind != HAND_LANCE : attacks.test(to);
    if (covered) pattern |= static_cast<uint8_t>(1u << j);
  }
  return pattern;
}

TEST(MateTable, EveryEntryMatchesTheAttackTables) {
  const MateTable& table = MateTable::get();
  constexpr HandPiece kinds[] = {HAND_LANCE, HAND_SILVER, HAND_BISHOP, HAND_ROOK, HAND_GOLD};
  for (const Color side : {BLACK, WHITE}) {
    uint8_t cover[NEIGHBOR_NB][HAND_PIECE_NB] = {};
    for (int c = 0; c < NEIGHBOR_NB; ++c) {
      for (const HandPiece kind : kinds) cover[c][kind] = covered_by_attacks(kind, side, c);
    }
    for (int escape = 0; escape < 256; ++escape) {
      for (int drop = 0; drop < 256; ++drop) {
        uint8_t expected = 0;
        for (int c = 0; c < NEIGHBOR_NB; ++c) {
          if ((drop >> c & 1) == 0) continue;
          for (const HandPiece kind : kinds) {
            if ((escape & ~cover[c][kind]) == 0) expected |= static_cast<uint8_t>(1u << kind);
          }
        }
        const uint8_t actual = table.kinds(static_cast<uint8_t>(escape), static_cast<uint8_t>(drop), side);
        if (actual != expected) {
          FAIL() << "escape " << escape << " drop " << drop << " side " << int{side} << ": "
                 << int{actual} << " != " << int{expected};
        }
      }
    }
  }
}

struct TableCase {
  uint8_t escape;
  uint8_t drop;
  Color side;
  uint8_t kinds;
};

class MateTableEntries : public testing::TestWithParam<TableCase> {};

TEST_P(MateTableEntries, ReadsTheKindsThatCoverEveryEscape) {
  const auto& c = GetParam();
  EXPECT_EQ(MateTable::get().kinds(c.escape, c.drop, c.side), c.kinds);
}

constexpr uint8_t LANCE_BIT = 1 << HAND_LANCE;
constexpr uint8_t SILVER_BIT = 1 << HAND_SILVER;
constexpr uint8_t BISHOP_BIT = 1 << HAND_BISHOP;
constexpr uint8_t ROOK_BIT = 1 << HAND_ROOK;
constexpr uint8_t GOLD_BIT = 1 << HAND_GOLD;
constexpr uint8_t ALL_KINDS = LANCE_BIT | SILVER_BIT | BISHOP_BIT | ROOK_BIT | GOLD_BIT;

INSTANTIATE_TEST_SUITE_P(
    Telling, MateTableEntries,
    testing::Values(
        // No escape square: every kind covers it, as long as there is a square to drop on.
        TableCase{0, 0b0001'0000, BLACK, ALL_KINDS}, TableCase{0, 0, BLACK, 0},
        // Drop below the king (direction 4), the square above it (0) the only escape: Black's
        // lance sees through the king's square, and so does the rook; silver, gold and bishop
        // reach no further than one step.
        TableCase{0b0000'0001, 0b0001'0000, BLACK, LANCE_BIT | ROOK_BIT},
        // White's lance on the same square looks the other way.
        TableCase{0b0000'0001, 0b0001'0000, WHITE, ROOK_BIT},
        // Drop above the king (0), escapes beside the king (2, 6): one step diagonally back
        // for Black, which a silver and a bishop cover and a gold does not; forward for White,
        // which the gold covers as well.
        TableCase{0b0100'0100, 0b0000'0001, BLACK, SILVER_BIT | BISHOP_BIT},
        TableCase{0b0100'0100, 0b0000'0001, WHITE, SILVER_BIT | GOLD_BIT | BISHOP_BIT},
        // Escapes on the two diagonals below the king (3, 5) are two ranks from the drop on 0.
        TableCase{0b0010'1000, 0b0000'0001, BLACK, 0},
        // Escapes 1 and 7 lie beside the drop on 0: a gold or a rook covers them, a silver not.
        TableCase{0b1000'0010, 0b0000'0001, BLACK, GOLD_BIT | ROOK_BIT},
        TableCase{0b1000'0010, 0b0000'0001, WHITE, GOLD_BIT | ROOK_BIT},
        // The dropped square itself is covered by every kind but the lance.
        TableCase{0b0000'0001, 0b0000'0001, BLACK, ALL_KINDS & ~LANCE_BIT}));

}  // namespace
}  // namespace tavlon
