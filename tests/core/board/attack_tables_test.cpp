#include "board/attack_tables.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <vector>

#include "core/square_sets.h"

namespace tavlon {
namespace {

using test::squares;

Bitboard walk(Square sq, std::initializer_list<std::pair<int, int>> steps, const Bitboard& occupancy) {
  Bitboard bb;
  for (auto [file_step, rank_step] : steps) {
    bb |= ray_attacks(sq, static_cast<int8_t>(file_step), static_cast<int8_t>(rank_step), occupancy);
  }
  return bb;
}

Bitboard reference_bishop(Square sq, const Bitboard& occ) { return walk(sq, {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}, occ); }
Bitboard reference_rook(Square sq, const Bitboard& occ) { return walk(sq, {{0, 1}, {0, -1}, {1, 0}, {-1, 0}}, occ); }

// Random occupancies of several densities, plus the two extremes and single squares.
std::vector<Bitboard> occupancies() {
  std::vector<Bitboard> result{BB_EMPTY, BB_ALL};
  for (int s = 0; s < SQ_NB; ++s) result.push_back(square_bb(Square(s)));
  std::mt19937_64 rng(20240601);
  for (int density : {2, 4, 8, 16, 32}) {
    for (int i = 0; i < 400; ++i) {
      Bitboard bb;
      for (int s = 0; s < SQ_NB; ++s) {
        if (static_cast<int>(rng() % 64) < density) bb.set(Square(s));
      }
      result.push_back(bb);
    }
  }
  return result;
}

// The branch-free slider method against the square-by-square walk, for every square.
TEST(SliderAttacks, MatchTheSlowWalkOnEverySquare) {
  for (const Bitboard& occ : occupancies()) {
    for (int s = 0; s < SQ_NB; ++s) {
      const auto sq = Square(s);
      ASSERT_EQ(bishop_attacks(sq, occ), reference_bishop(sq, occ)) << to_string(sq) << debug_string(occ);
      ASSERT_EQ(rook_attacks(sq, occ), reference_rook(sq, occ)) << to_string(sq) << debug_string(occ);
      ASSERT_EQ(lance_attacks(BLACK, sq, occ), walk(sq, {{0, -1}}, occ)) << to_string(sq) << debug_string(occ);
      ASSERT_EQ(lance_attacks(WHITE, sq, occ), walk(sq, {{0, 1}}, occ)) << to_string(sq) << debug_string(occ);
    }
  }
}

TEST(SliderAttacks, BishopAcrossTheWords) {
  const Bitboard diagonal = squares({SQ_2B, SQ_3C, SQ_4D, SQ_5E, SQ_6F, SQ_7G, SQ_8H, SQ_9I});
  EXPECT_EQ(bishop_attacks(SQ_1A, BB_EMPTY), diagonal);
  EXPECT_EQ(diagonal.second(), squares({SQ_8H, SQ_9I}).second());
  const Bitboard blocked = bishop_attacks(SQ_1A, square_bb(SQ_5E));
  EXPECT_EQ(blocked, squares({SQ_2B, SQ_3C, SQ_4D, SQ_5E}));
  EXPECT_EQ(blocked.second(), 0u);

  EXPECT_EQ(bishop_attacks(SQ_9I, BB_EMPTY), squares({SQ_8H, SQ_7G, SQ_6F, SQ_5E, SQ_4D, SQ_3C, SQ_2B, SQ_1A}));
  EXPECT_EQ(bishop_attacks(SQ_9I, square_bb(SQ_8H)), square_bb(SQ_8H));
}

TEST(SliderAttacks, RookAndLance) {
  Bitboard whole_file_and_rank = FILE_MASKS[FILE_5];
  for (int f = 0; f < FILE_NB; ++f) whole_file_and_rank.set(make_square(File(f), RANK_E));
  whole_file_and_rank.clear(SQ_5E);
  EXPECT_EQ(rook_attacks(SQ_5E, BB_EMPTY), whole_file_and_rank);
  EXPECT_EQ(rook_attacks(SQ_5E, squares({SQ_5C, SQ_8E})),
            squares({SQ_5D, SQ_5C, SQ_5F, SQ_5G, SQ_5H, SQ_5I, SQ_4E, SQ_3E, SQ_2E, SQ_1E, SQ_6E, SQ_7E, SQ_8E}));

  EXPECT_EQ(lance_attacks(BLACK, SQ_1I, square_bb(SQ_1A)), FILE_MASKS[FILE_1].andnot(square_bb(SQ_1I)));
  EXPECT_EQ(lance_attacks(BLACK, SQ_1I, squares({SQ_1A, SQ_1F})), squares({SQ_1H, SQ_1G, SQ_1F}));
  EXPECT_EQ(lance_attacks<WHITE>(SQ_9A, BB_EMPTY), FILE_MASKS[FILE_9].andnot(square_bb(SQ_9A)));
  EXPECT_EQ(lance_attacks<BLACK>(SQ_9A, BB_EMPTY), BB_EMPTY);
}

Bitboard rotate(const Bitboard& bb) {
  Bitboard rotated;
  for (Square sq : bb) rotated.set(Square(80 - sq));
  return rotated;
}

TEST(StepAttacks, WhiteIsBlackTurnedAround) {
  for (int s = 0; s < SQ_NB; ++s) {
    for (const auto* table : {&PAWN_ATTACKS, &KNIGHT_ATTACKS, &SILVER_ATTACKS, &GOLD_ATTACKS}) {
      EXPECT_EQ((*table)[s][WHITE], rotate((*table)[80 - s][BLACK])) << s;
    }
    EXPECT_EQ(KING_ATTACKS[s], rotate(KING_ATTACKS[80 - s]));
    EXPECT_EQ(KING_ATTACKS[s], walk(Square(s), {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}}, BB_ALL));
  }
}

TEST(StepAttacks, Patterns) {
  EXPECT_EQ(PAWN_ATTACKS[SQ_7G][BLACK], square_bb(SQ_7F));
  EXPECT_EQ(PAWN_ATTACKS[SQ_7G][WHITE], square_bb(SQ_7H));
  EXPECT_EQ(PAWN_ATTACKS[SQ_5A][BLACK], BB_EMPTY);
  EXPECT_EQ(KNIGHT_ATTACKS[SQ_5E][BLACK], squares({SQ_4C, SQ_6C}));
  EXPECT_EQ(KNIGHT_ATTACKS[SQ_5E][WHITE], squares({SQ_4G, SQ_6G}));
  EXPECT_EQ(KNIGHT_ATTACKS[SQ_1B][BLACK], BB_EMPTY);
  EXPECT_EQ(KNIGHT_ATTACKS[SQ_1C][BLACK], square_bb(SQ_2A));
  EXPECT_EQ(SILVER_ATTACKS[SQ_5E][BLACK], squares({SQ_4D, SQ_5D, SQ_6D, SQ_4F, SQ_6F}));
  EXPECT_EQ(GOLD_ATTACKS[SQ_5E][BLACK], squares({SQ_4D, SQ_5D, SQ_6D, SQ_4E, SQ_6E, SQ_5F}));
  EXPECT_EQ(GOLD_ATTACKS[SQ_5E][WHITE], squares({SQ_4F, SQ_5F, SQ_6F, SQ_4E, SQ_6E, SQ_5D}));
  EXPECT_EQ(KING_ATTACKS[SQ_1A], squares({SQ_1B, SQ_2A, SQ_2B}));
  EXPECT_EQ(KING_ATTACKS[SQ_5E].popcount(), 8);
}

TEST(AttacksFrom, DispatchesByPieceType) {
  std::mt19937_64 rng(3);
  for (int i = 0; i < 300; ++i) {
    const Bitboard occ(rng() & rng() & Bitboard::FIRST_MASK, rng() & rng() & Bitboard::SECOND_MASK);
    const auto sq = Square(rng() % SQ_NB);
    for (Color c : {BLACK, WHITE}) {
      EXPECT_EQ(attacks_from(NO_PIECE_TYPE, sq, c, occ), BB_EMPTY);
      EXPECT_EQ(attacks_from(GOLD_LIKE, sq, c, occ), BB_EMPTY);
      EXPECT_EQ(attacks_from(PAWN, sq, c, occ), PAWN_ATTACKS[sq][c]);
      EXPECT_EQ(attacks_from(LANCE, sq, c, occ), lance_attacks(c, sq, occ));
      EXPECT_EQ(attacks_from(KNIGHT, sq, c, occ), KNIGHT_ATTACKS[sq][c]);
      EXPECT_EQ(attacks_from(SILVER, sq, c, occ), SILVER_ATTACKS[sq][c]);
      EXPECT_EQ(attacks_from(BISHOP, sq, c, occ), reference_bishop(sq, occ));
      EXPECT_EQ(attacks_from(ROOK, sq, c, occ), reference_rook(sq, occ));
      for (PieceType gold_mover : {GOLD, PRO_PAWN, PRO_LANCE, PRO_KNIGHT, PRO_SILVER}) {
        EXPECT_EQ(attacks_from(gold_mover, sq, c, occ), GOLD_ATTACKS[sq][c]);
      }
      EXPECT_EQ(attacks_from(KING, sq, c, occ), KING_ATTACKS[sq]);
      EXPECT_EQ(attacks_from(HORSE, sq, c, occ), reference_bishop(sq, occ) | KING_ATTACKS[sq]);
      EXPECT_EQ(attacks_from(DRAGON, sq, c, occ), reference_rook(sq, occ) | KING_ATTACKS[sq]);
    }
  }
}

TEST(BoardGeometry, FileAndRankTables) {
  for (int s = 0; s < SQ_NB; ++s) {
    EXPECT_EQ(FILE_OF_SQUARE[s], s / 9);
    EXPECT_EQ(RANK_OF_SQUARE[s], s % 9);
    EXPECT_TRUE(FILE_MASKS[FILE_OF_SQUARE[s]].test(Square(s)));
  }
  EXPECT_EQ(FILE_OF_SQUARE[SQ_NONE], 255);
  EXPECT_EQ(RANK_OF_SQUARE[SQ_NONE], 255);
  EXPECT_EQ(ray_attacks(SQ_5E, 0, 0, BB_EMPTY), BB_EMPTY);
  EXPECT_EQ(ray_attacks(SQ_NONE, 1, 0, BB_EMPTY), BB_EMPTY);
  static_assert(bishop_attacks(SQ_5E, BB_EMPTY).popcount() == 16);
  static_assert(alignof(decltype(DIAGONAL_MASKS)) == 16);
}

TEST(SliderAttacksDeathTest, RefuseSquaresOffTheBoard) {
  if (!CHECKED_BUILD) GTEST_SKIP() << "preconditions are tested in debug and sanitizer builds";
  EXPECT_DEATH(bishop_attacks(SQ_NONE, BB_EMPTY), "index out of range");
  EXPECT_DEATH(rook_attacks(Square(200), BB_EMPTY), "index out of range");
  EXPECT_DEATH(attacks_from(LANCE, SQ_NONE, BLACK, BB_EMPTY), "index out of range");
  EXPECT_DEATH(attacks_from(DRAGON, SQ_NONE, WHITE, BB_EMPTY), "index out of range");
}

}  // namespace
}  // namespace tavlon
