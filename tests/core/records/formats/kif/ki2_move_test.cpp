#include "records/formats/kif/ki2_move.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string_view>

#include "support/brute_force_perft.h"
#include "support/fuzz_settings.h"
#include "records/formats/csa/csa_move.h"
#include "records/formats/piece_codes.h"
#include "board/position/position.h"
#include "records/formats/usi/usi_position.h"

namespace tavlon {
namespace {

// The command is a bare SFEN or a USI position command whose last move the next one may answer.
struct Ki2Case {
  const char* command;
  const char* usi;
  std::optional<std::string_view> ki2;
  friend void PrintTo(const Ki2Case& c, std::ostream* os) { *os << c.command << " " << c.usi; }
};

class Ki2Write : public testing::TestWithParam<Ki2Case> {};

TEST_P(Ki2Write, NamesTheMoveAmongEveryPieceThatReachesTheSquare) {
  const Ki2Case& c = GetParam();
  const auto parsed = UsiPositionParts::parse(c.command);
  ASSERT_TRUE(parsed.has_value()) << to_string(parsed.error());
  const Position& position = parsed->position;
  const Move32 move = position.move32_from_move(Move::from_usi(c.usi).value_or(MOVE_NONE));
  ASSERT_TRUE(position.is_legal_move32(move)) << c.usi;
  EXPECT_EQ(move_to_ki2(position, move), c.ki2);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, Ki2Write,
    testing::Values(
        Ki2Case{"startpos", "7g7f", "▲７六歩"},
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
        // Two sideways movers and a second piece on the right: 右 alone would name two.
        Ki2Case{"4k4/9/9/9/3G1G3/5GG2/9/9/4K4 b - 1", "4e5e", "▲５五金右寄"},
        Ki2Case{"4k4/9/9/9/3G1G3/5GG2/9/9/4K4 b - 1", "6e5e", "▲５五金左"},
        Ki2Case{"4k4/9/9/9/3G1G3/5GG2/9/9/4K4 b - 1", "4f5e", "▲５五金上"},
        Ki2Case{"4k4/9/9/9/3G1G3/4GG3/9/9/4K4 b - 1", "4e5e", "▲５五金右寄"},
        Ki2Case{"4k4/9/9/3S1S3/9/4SS3/9/9/4K4 b - 1", "4d5e", "▲５五銀右引"},
        Ki2Case{"4k4/9/9/3S1S3/9/4SS3/9/9/4K4 b - 1", "6d5e", "▲５五銀左"},
        Ki2Case{"4k4/9/9/3S1S3/9/4SS3/9/9/4K4 b - 1", "5f5e", "▲５五銀直"},
        // Horses and dragons on the destination's file are named by the side the others avoid.
        Ki2Case{"4k4/9/9/9/9/4+B4/9/7+B1/4K4 b - 1", "5f5e", "▲５五馬左"},
        Ki2Case{"4k4/9/9/9/9/4+B4/9/7+B1/4K4 b - 1", "2h5e", "▲５五馬右"},
        Ki2Case{"4k4/9/9/9/+R7+R/9/9/9/4K4 b - 1", "9e5e", "▲５五龍左"},
        // Three horses, more than a game holds: no words name the middle one alone, and no text
        // is written that the reader could not resolve.
        Ki2Case{"4k4/9/9/9/9/4+B4/9/1+B5+B1/4K4 b - 1", "5f5e", std::nullopt},
        Ki2Case{"4k4/9/9/9/9/4+B4/9/1+B5+B1/4K4 b - 1", "2h5e", "▲５五馬右"},
        // Crowds: like pieces reaching one square from every side, the words the usual rules give,
        // first the movement word, then the position word, then both.
        Ki2Case{"4k4/9/9/4+P4/3+P1+P3/3+P+P+P3/9/9/4K4 b - 1", "6f5e", "▲５五と左上"},
        Ki2Case{"4k4/9/9/4+P4/3+P1+P3/3+P+P+P3/9/9/4K4 b - 1", "5f5e", "▲５五と直"},
        Ki2Case{"4k4/9/9/4+P4/3+P1+P3/3+P+P+P3/9/9/4K4 b - 1", "4f5e", "▲５五と右上"},
        Ki2Case{"4k4/9/9/4+P4/3+P1+P3/3+P+P+P3/9/9/4K4 b - 1", "6e5e", "▲５五と左寄"},
        Ki2Case{"4k4/9/9/4+P4/3+P1+P3/3+P+P+P3/9/9/4K4 b - 1", "4e5e", "▲５五と右寄"},
        Ki2Case{"4k4/9/9/4+P4/3+P1+P3/3+P+P+P3/9/9/4K4 b - 1", "5d5e", "▲５五と引"},
        Ki2Case{"4k4/9/9/3g1g3/5g3/4g4/9/9/4K4 w - 1", "6d5e", "△５五金右"},
        Ki2Case{"4k4/9/9/3g1g3/5g3/4g4/9/9/4K4 w - 1", "4d5e", "△５五金左上"},
        Ki2Case{"4k4/9/9/3g1g3/5g3/4g4/9/9/4K4 w - 1", "4e5e", "△５五金寄"},
        Ki2Case{"4k4/9/9/3g1g3/5g3/4g4/9/9/4K4 w - 1", "5f5e", "△５五金引"},
        Ki2Case{"4k4/9/9/3S1S3/9/3S1S3/9/9/4K4 b - 1", "6f5e", "▲５五銀左上"},
        Ki2Case{"4k4/9/9/3S1S3/9/3S1S3/9/9/4K4 b - 1", "4f5e", "▲５五銀右上"},
        Ki2Case{"4k4/9/9/3S1S3/9/3S1S3/9/9/4K4 b - 1", "6d5e", "▲５五銀左引"},
        Ki2Case{"4k4/9/9/3S1S3/9/3S1S3/9/9/4K4 b - 1", "4d5e", "▲５五銀右引"},
        Ki2Case{"4k4/9/9/4ss3/9/3s1s3/9/9/4K4 w - 1", "5d5e", "△５五銀直"},
        Ki2Case{"4k4/9/9/4ss3/9/3s1s3/9/9/4K4 w - 1", "4d5e", "△５五銀左上"},
        Ki2Case{"4k4/9/9/4ss3/9/3s1s3/9/9/4K4 w - 1", "6f5e", "△５五銀右"},
        Ki2Case{"4k4/9/9/4ss3/9/3s1s3/9/9/4K4 w - 1", "4f5e", "△５五銀左引"},
        Ki2Case{"4k4/9/9/9/3+S1+S3/3+S+S4/9/9/4K4 b - 1", "6f5e", "▲５五成銀左上"},
        Ki2Case{"4k4/9/9/9/3+S1+S3/3+S+S4/9/9/4K4 b - 1", "5f5e", "▲５五成銀直"},
        Ki2Case{"4k4/9/9/9/3+S1+S3/3+S+S4/9/9/4K4 b - 1", "6e5e", "▲５五成銀左寄"},
        Ki2Case{"4k4/9/9/9/3+S1+S3/3+S+S4/9/9/4K4 b - 1", "4e5e", "▲５五成銀右"},
        Ki2Case{"4k4/9/9/4+L4/5+L3/3+L1+L3/9/9/4K4 b - 1", "6f5e", "▲５五成香左"},
        Ki2Case{"4k4/9/9/4+L4/5+L3/3+L1+L3/9/9/4K4 b - 1", "4f5e", "▲５五成香右上"},
        Ki2Case{"4k4/9/9/4+L4/5+L3/3+L1+L3/9/9/4K4 b - 1", "4e5e", "▲５五成香寄"},
        Ki2Case{"4k4/9/9/4+L4/5+L3/3+L1+L3/9/9/4K4 b - 1", "5d5e", "▲５五成香引"},
        Ki2Case{"4k4/9/9/3+n+n+n3/3+n5/9/9/9/4K4 w - 1", "4d5e", "△５五成桂左"},
        Ki2Case{"4k4/9/9/3+n+n+n3/3+n5/9/9/9/4K4 w - 1", "5d5e", "△５五成桂直"},
        Ki2Case{"4k4/9/9/3+n+n+n3/3+n5/9/9/9/4K4 w - 1", "6d5e", "△５五成桂右上"},
        Ki2Case{"4k4/9/9/3+n+n+n3/3+n5/9/9/9/4K4 w - 1", "6e5e", "△５五成桂寄"},
        Ki2Case{"4k4/9/9/9/9/9/3N1N3/9/4K4 b - 1", "6g5e", "▲５五桂左"},
        Ki2Case{"4k4/9/9/9/9/9/3N1N3/9/4K4 b - 1", "4g5e", "▲５五桂右"},
        Ki2Case{"4k4/9/3n1n3/9/9/9/9/9/4K4 w - 1", "6c5e", "△５五桂右"},
        Ki2Case{"4k4/9/3n1n3/9/9/9/9/9/4K4 w - 1", "4c5e", "△５五桂左"},
        Ki2Case{"k8/9/9/9/3N1N3/9/9/9/4K4 b - 1", "6e5c+", "▲５三桂左成"},
        Ki2Case{"k8/9/9/9/3N1N3/9/9/9/4K4 b - 1", "4e5c", "▲５三桂右不成"},
        // Horses and dragons: 左 and 右 relative to each other, whichever way they move.
        Ki2Case{"k8/7+B1/9/4+B4/9/9/9/9/4K4 b - 1", "5d5e", "▲５五馬左"},
        Ki2Case{"k8/7+B1/9/4+B4/9/9/9/9/4K4 b - 1", "2b5e", "▲５五馬右"},
        Ki2Case{"k8/9/9/9/3+B1+B3/9/9/9/4K4 b - 1", "6e5e", "▲５五馬左"},
        Ki2Case{"k8/9/9/9/3+B1+B3/9/9/9/4K4 b - 1", "4e5e", "▲５五馬右"},
        Ki2Case{"8k/9/9/4+B4/9/9/9/1+B7/4K4 b - 1", "8h5e", "▲５五馬上"},
        Ki2Case{"8k/9/9/4+B4/9/9/9/1+B7/4K4 b - 1", "5d5e", "▲５五馬引"},
        Ki2Case{"8k/1+b7/9/4+b4/9/9/9/9/K8 w - 1", "5d5e", "△５五馬左"},
        Ki2Case{"8k/1+b7/9/4+b4/9/9/9/9/K8 w - 1", "8b5e", "△５五馬右"},
        Ki2Case{"8k/9/9/9/9/5+R3/9/9/K3+R4 b - 1", "5i5e", "▲５五龍左"},
        Ki2Case{"8k/9/9/9/9/5+R3/9/9/K3+R4 b - 1", "4f5e", "▲５五龍右"},
        Ki2Case{"4+R4/9/8k/3+R5/9/9/9/9/K8 b - 1", "6d5e", "▲５五龍左"},
        Ki2Case{"4+R4/9/8k/3+R5/9/9/9/9/K8 b - 1", "5a5e", "▲５五龍右"},
        Ki2Case{"4+r3k/9/9/9/9/3+r5/9/9/K8 w - 1", "5a5e", "△５五龍上"},
        Ki2Case{"4+r3k/9/9/9/9/3+r5/9/9/K8 w - 1", "6f5e", "△５五龍引"},
        Ki2Case{"8k/9/9/9/+r7+r/9/9/9/1K7 w - 1", "1e5e", "△５五龍左"},
        Ki2Case{"8k/9/9/9/+r7+r/9/9/9/1K7 w - 1", "9e5e", "△５五龍右"},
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
        Ki2Case{"3gk4/9/9/9/9/9/9/9/4K4 w g 1", "G*5b", "△５二金打"},
        // On the previous move's square: 同, padded to a square's width only at three characters.
        Ki2Case{"startpos moves 7g7f 3c3d 7f7e 3d3e 7e7d", "7c7d", "△同　歩"},
        Ki2Case{"startpos moves 2g2f 8c8d 2f2e 8d8e 2e2d 2c2d", "2h2d", "▲同　飛"},
        Ki2Case{"startpos moves 7g7f 3c3d 8h2b+", "3a2b", "△同　銀"},
        Ki2Case{"startpos moves 7g7f 3c3d 8h2b+ 3a2b", "B*3c", "▲３三角"},
        Ki2Case{"sfen 4k4/9/9/5S3/9/9/9/9/4K4 w p 1 moves P*5c", "4d5c+", "▲同銀成"},
        Ki2Case{"sfen 4k4/9/9/5S3/9/9/9/9/4K4 w p 1 moves P*5c", "4d5c", "▲同銀不成"},
        Ki2Case{"sfen 4k4/9/9/5+S3/9/9/9/9/4K4 w p 1 moves P*5c", "4d5c", "▲同成銀"},
        Ki2Case{"sfen 4k4/9/9/3S1S3/9/9/9/9/4K4 w p 1 moves P*5c", "4d5c", "▲同銀右不成"}));

// Every legal move of a position gets its own KI2 text, and CSA text reads back as the same
// move, with or without the side's sign.
TEST(MoveNotation, DistinctKi2AndCsaRoundTripOverEveryLegalMove) {
  for (const char* sfen : {
           "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
           "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1",
           "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124",
           "4k4/9/9/3+B1+B3/2G1G1G2/3S1S3/3+R1+R3/9/4K4 b 2G 1",
           "4K4/9/9/3+b1+b3/2g1g1g2/3s1s3/3+r1+r3/9/4k4 w 2g 1",
       }) {
    SCOPED_TRACE(sfen);
    const Position position = *Position::from_sfen(sfen);
    std::map<std::string, Move32> by_text;
    brute_force::for_each_legal_move(position, [&](Move32 move) {
      const std::optional<std::string> ki2 = move_to_ki2(position, move);
      ASSERT_TRUE(ki2.has_value());
      const auto [it, inserted] = by_text.emplace(*ki2, move);
      EXPECT_TRUE(inserted) << *ki2 << " names both " << it->second.move().to_usi() << " and "
                            << move.move().to_usi();

      const std::optional<std::string> csa = to_csa(move);
      ASSERT_TRUE(csa.has_value());
      EXPECT_EQ(move_from_csa(position, *csa), move) << *csa;
      EXPECT_EQ(move_from_csa(position, (position.side_to_move() == BLACK ? "+" : "-") + *csa), move);
    });
    EXPECT_FALSE(by_text.empty());
  }
}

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

// Arbitrary 32-bit values and byte strings: every writer and the reader answer or decline,
// never read outside their tables (the sanitizer build watches).
TEST(MoveNotation, ArbitraryValuesAndTextsNeverFault) {
  const uint64_t seed = fuzz::seed(7);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 random(seed);
  const uint64_t rounds = fuzz::iterations(20000);
  int read_count = 0;
  const std::string stray = "+-0FUKY\xe2\x96\xb2";
  for (const char* sfen : {"l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
                           "4k4/9/9/3+B1+B3/2G1G1G2/3S1S3/3+R1+R3/9/4K4 b 2G 1"}) {
    const Position position = *Position::from_sfen(sfen);
    for (uint64_t round = 0; round < rounds; ++round) {
      // Low fields kept in range half of the time, so that the writers get past their first checks.
      uint32_t raw = static_cast<uint32_t>(random());
      if (round % 2 == 0) {
        raw = (raw & 0xFFFFC000u) | static_cast<uint32_t>(random() % 81 << 7 | random() % 81);
      }
      const Move32 move(raw);
      const auto ki2 = move_to_ki2(position, move);
      EXPECT_TRUE(!ki2 || !ki2->empty());
      const auto csa = to_csa(move);
      EXPECT_TRUE(!csa || csa->size() == 6u);

      // Mostly well-shaped texts (sign, four digits, a code), some with stray bytes.
      std::string text = random() % 3 == 0 ? "" : random() % 2 == 0 ? "+" : "-";
      for (int n = 0; n < 4; ++n) text += static_cast<char>('0' + random() % 10);
      text += random() % 4 == 0 ? std::string(2, stray[random() % stray.size()])
                                : std::string(CSA_PIECE_CODES[1 + random() % 14]);
      const auto read = move_from_csa(position, text);
      if (read) {
        ASSERT_TRUE(read->move().is_normal()) << text;
        // A board move writes back as read; a drop names its unpromoted kind.
        if (!read->is_drop()) {
          EXPECT_EQ(to_csa(*read), text.substr(text.size() - 6)) << text;
        }
        ++read_count;
      }
    }
  }
  EXPECT_GT(read_count, 100);
}

TEST(Ki2Square, FullWidthFileAndKanjiRank) {
  EXPECT_EQ(ki2_square(SQ_7F), "７六");
  EXPECT_EQ(ki2_square(SQ_1A), "１一");
  EXPECT_EQ(ki2_square(SQ_9I), "９九");
}

}  // namespace
}  // namespace tavlon
