#include "board/position/ki2_move.h"

#include <gtest/gtest.h>

#include "board/position/handicap_preset.h"
#include "board/position/position.h"

namespace tavlon {
namespace {

struct Ki2Case {
  const char* sfen;
  const char* usi;
  const char* ki2;
  friend void PrintTo(const Ki2Case& c, std::ostream* os) { *os << c.sfen << " " << c.usi; }
};

class Ki2Write : public testing::TestWithParam<Ki2Case> {};

TEST_P(Ki2Write, NamesTheMoveAmongEveryPieceThatReachesTheSquare) {
  const Ki2Case& c = GetParam();
  const auto position = Position::from_sfen(c.sfen);
  ASSERT_TRUE(position.has_value());
  const Move32 move = position->move32_from_move(Move::from_usi(c.usi).value_or(MOVE_NONE));
  ASSERT_TRUE(position->is_legal_move32(move)) << c.usi;
  EXPECT_EQ(move_to_ki2(*position, move), c.ki2);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, Ki2Write,
    testing::Values(
        Ki2Case{START_SFEN.data(), "7g7f", "▲７六歩"},
        Ki2Case{"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", "3c3d", "△３四歩"},
        // Two golds level with each other: left and right.
        Ki2Case{"4k4/9/9/9/9/9/9/9/3G1G3 b - 1", "6i5h", "▲５八金左"},
        Ki2Case{"4k4/9/9/9/9/9/9/9/3G1G3 b - 1", "4i5h", "▲５八金右"},
        // One from straight behind.
        Ki2Case{"4k4/9/9/9/9/9/9/9/4SS3 b - 1", "5i5h", "▲５八銀直"},
        Ki2Case{"4k4/9/9/9/9/9/9/9/4SS3 b - 1", "4i5h", "▲５八銀右"},
        // Three golds: the only sideways mover, then a right side shared with it.
        Ki2Case{"4k4/9/9/9/9/9/9/5G3/3G1G3 b - 1", "4h5h", "▲５八金寄"},
        Ki2Case{"4k4/9/9/9/9/9/9/5G3/3G1G3 b - 1", "4i5h", "▲５八金右上"},
        Ki2Case{"4k4/9/9/9/9/9/9/5G3/3G1G3 b - 1", "6i5h", "▲５八金左"},
        // Down and sideways movers beside pieces moving up.
        Ki2Case{"4k4/9/9/9/9/9/9/5G3/5G3 b - 1", "4i5h", "▲５八金上"},
        Ki2Case{"4k4/9/9/4G4/3G5/9/9/9/4K4 b - 1", "5d5e", "▲５五金引"},
        Ki2Case{"4k4/9/9/9/3G1G3/5GG2/9/9/4K4 b - 1", "4e5e", "▲５五金右"},
        Ki2Case{"4k4/9/9/9/3G1G3/4GG3/9/9/4K4 b - 1", "4e5e", "▲５五金右寄"},
        Ki2Case{"4k4/9/9/3S1S3/9/4SS3/9/9/4K4 b - 1", "4d5e", "▲５五銀右引"},
        Ki2Case{"4k4/9/9/3S1S3/9/4SS3/9/9/4K4 b - 1", "6d5e", "▲５五銀左"},
        Ki2Case{"4k4/9/9/3S1S3/9/4SS3/9/9/4K4 b - 1", "5f5e", "▲５五銀直"},
        // Horses and dragons on the destination's file are named by the side the others avoid.
        Ki2Case{"4k4/9/9/9/9/4+B4/9/7+B1/4K4 b - 1", "5f5e", "▲５五馬左"},
        Ki2Case{"4k4/9/9/9/9/4+B4/9/7+B1/4K4 b - 1", "2h5e", "▲５五馬右"},
        Ki2Case{"4k4/9/9/9/9/4+B4/9/1+B5+B1/4K4 b - 1", "5f5e", "▲５五馬上"},
        Ki2Case{"4k4/9/9/9/+R7+R/9/9/9/4K4 b - 1", "9e5e", "▲５五龍左"},
        // White sees the board turned.
        Ki2Case{"3g1g3/9/9/9/9/9/9/9/4K4 w - 1", "4a5b", "△５二金左"},
        Ki2Case{"3g1g3/9/9/9/9/9/9/9/4K4 w - 1", "6a5b", "△５二金右"},
        Ki2Case{"k2g1g3/3g5/9/9/9/9/9/9/4K4 w - 1", "6b5b", "△５二金寄"},
        Ki2Case{"k2g1g3/3g5/9/9/9/9/9/9/4K4 w - 1", "6a5b", "△５二金右上"},
        // Promotion by choice, forced, and out of the zone; a gold never gets a suffix.
        Ki2Case{"4k4/9/9/9/6N2/9/9/9/4K4 b - 1", "3e2c", "▲２三桂不成"},
        Ki2Case{"4k4/9/9/9/6N2/9/9/9/4K4 b - 1", "3e2c+", "▲２三桂成"},
        Ki2Case{"4k4/9/9/6N2/9/9/9/9/4K4 b - 1", "3d2b+", "▲２二桂成"},
        Ki2Case{"4k4/9/4S4/9/9/9/9/9/4K4 b - 1", "5c4d", "▲４四銀不成"},
        Ki2Case{"4k4/9/4S4/9/9/9/9/9/4K4 b - 1", "5c4d+", "▲４四銀成"},
        Ki2Case{"4k4/9/4G4/9/9/9/9/9/4K4 b - 1", "5c5b", "▲５二金"},
        Ki2Case{"k8/9/9/3S1S3/9/9/9/9/4K4 b - 1", "4d5c+", "▲５三銀右成"},
        Ki2Case{"k8/9/9/3S1S3/9/9/9/9/4K4 b - 1", "6d5c", "▲５三銀左不成"},
        Ki2Case{"4k4/9/9/9/9/9/9/9/4K4 b - 1", "5i5h", "▲５八玉"},
        Ki2Case{"4k4/9/9/9/9/9/9/4+P4/4K4 b - 1", "5h5g", "▲５七と"},
        // A drop says 打 only when a piece of its kind on the board could also go there.
        Ki2Case{"4k4/9/9/9/9/9/9/5G3/4K4 b G 1", "G*5h", "▲５八金打"},
        Ki2Case{"4k4/9/9/9/9/9/9/9/4K4 b G 1", "G*5h", "▲５八金"},
        Ki2Case{"3gk4/9/9/9/9/9/9/9/4K4 w g 1", "G*5b", "△５二金打"}));

TEST(Ki2Write, NothingForUnwritableValues) {
  const Position start;
  for (const Move special : {MOVE_NONE, MOVE_NULL, MOVE_RESIGN, MOVE_WIN, MOVE_END}) {
    EXPECT_FALSE(move_to_ki2(start, Move32(special, NO_PIECE)).has_value());
  }
  EXPECT_FALSE(move_to_ki2(start, Move32(Move::new_drop(KING, SQ_5E), B_KING)).has_value());
  EXPECT_FALSE(move_to_ki2(start, Move32(Move::new_normal(SQ_7G, SQ_7F), NO_PIECE)).has_value());
  EXPECT_FALSE(move_to_ki2(start, Move32(Move::new_normal(SQ_7G, SQ_7F), Piece(15))).has_value());
  // A promotion whose piece field is not a promoted type cannot name its moving piece.
  EXPECT_FALSE(move_to_ki2(start, Move32(Move::new_promote(SQ_6I, SQ_5H), B_GOLD)).has_value());
}

TEST(Ki2Square, FullWidthFileAndKanjiRank) {
  EXPECT_EQ(ki2_square(SQ_7F), "７六");
  EXPECT_EQ(ki2_square(SQ_1A), "１一");
  EXPECT_EQ(ki2_square(SQ_9I), "９九");
}

}  // namespace
}  // namespace tavlon
