#include "board/movegen/pseudo_legal.h"

#include <gtest/gtest.h>

#include "board/position/handicap_preset.h"
#include "movegen_test_helpers.h"

namespace tavlon {
namespace {

using test::position_from;
using test::split_moves;
using test::usi_texts;

template <PromotionChoice P>
MoveList pseudo_legal(const Position& pos) {
  return pos.side_to_move() == BLACK ? test::pseudo_legal<BLACK, P>(pos) : test::pseudo_legal<WHITE, P>(pos);
}

// Moves as USI texts. A null `full` means the reduced list with each promotion followed by its
// plain move, which is what the full choice adds for bishops and rooks.
struct OrderCase {
  const char* name;
  const char* sfen;
  const char* reduced;
  const char* full;
};

std::vector<std::string> plain_after_each_promotion(const std::vector<std::string>& moves) {
  std::vector<std::string> out;
  for (const std::string& move : moves) {
    out.push_back(move);
    if (move.ends_with('+')) out.push_back(move.substr(0, move.size() - 1));
  }
  return out;
}

class GenerationOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(GenerationOrderTest, ListsMovesInContractOrder) {
  const OrderCase& c = GetParam();
  const Position pos = position_from(c.sfen);
  const std::vector<std::string> reduced = split_moves(c.reduced);
  EXPECT_EQ(usi_texts(pseudo_legal<PromotionChoice::Reduced>(pos)), reduced);
  EXPECT_EQ(usi_texts(pseudo_legal<PromotionChoice::Full>(pos)),
            c.full == nullptr ? plain_after_each_promotion(reduced) : split_moves(c.full));
}

constexpr const char* START_MOVES =
    "1g1f 2g2f 3g3f 4g4f 5g5f 6g6f 7g7f 8g8f 9g9f 1i1h 9i9h 3i3h 3i4h 7i6h 7i7h "
    "2h1h 2h3h 2h4h 2h5h 2h6h 2h7h 4i3h 4i4h 4i5h 5i4h 5i5h 5i6h 6i5h 6i6h 6i7h";
constexpr const char* WHITE_START_MOVES =
    "1c1d 2c2d 3c3d 4c4d 5c5d 6c6d 7c7d 8c8d 9c9d 1a1b 9a9b 3a3b 3a4b 7a6b 7a7b "
    "8b3b 8b4b 8b5b 8b6b 8b7b 8b9b 4a3b 4a4b 4a5b 5a4b 5a5b 5a6b 6a5b 6a6b 6a7b";

INSTANTIATE_TEST_SUITE_P(
    Cases, GenerationOrderTest,
    testing::Values(
        OrderCase{"StartBlack", START_SFEN.data(), START_MOVES, START_MOVES},
        OrderCase{"StartWhiteSameAbsoluteOrder",
                  "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", WHITE_START_MOVES,
                  WHITE_START_MOVES},
        OrderCase{"PawnIntoZone", "9/9/9/4P4/9/9/9/9/9 b - 1", "5d5c+", "5d5c+ 5d5c"},
        OrderCase{"PawnToLastRank", "9/4P4/9/9/9/9/9/9/9 b - 1", "5b5a+", "5b5a+"},
        OrderCase{"WhitePawnToSecondLastRank", "9/9/9/9/9/9/4p4/9/9 w - 1", "5g5h+", "5g5h+ 5g5h"},
        OrderCase{"LanceTwoPasses", "9/9/9/9/8L/9/9/9/9 b - 1", "1e1a+ 1e1b+ 1e1c+ 1e1c 1e1d",
                  "1e1a+ 1e1b+ 1e1c+ 1e1b 1e1c 1e1d"},
        OrderCase{"KnightToThirdZoneRank", "9/9/9/9/7N1/9/9/9/9 b - 1", "2e1c+ 2e1c 2e3c+ 2e3c",
                  "2e1c+ 2e1c 2e3c+ 2e3c"},
        OrderCase{"KnightToSecondLastRank", "9/9/9/7N1/9/9/9/9/9 b - 1", "2d1b+ 2d3b+", "2d1b+ 2d3b+"},
        OrderCase{"SilverZoneDestinationsFirst", "9/9/9/4S4/9/9/9/9/9 b - 1",
                  "5d4c+ 5d4c 5d5c+ 5d5c 5d6c+ 5d6c 5d4e 5d6e", "5d4c+ 5d4c 5d5c+ 5d5c 5d6c+ 5d6c 5d4e 5d6e"},
        OrderCase{"SilverInZone", "9/9/4S4/9/9/9/9/9/9 b - 1",
                  "5c4b+ 5c4b 5c4d+ 5c4d 5c5b+ 5c5b 5c6b+ 5c6b 5c6d+ 5c6d",
                  "5c4b+ 5c4b 5c4d+ 5c4d 5c5b+ 5c5b 5c6b+ 5c6b 5c6d+ 5c6d"},
        OrderCase{"RookZoneDestinationsFirst", "9/9/9/9/4R4/9/9/9/9 b - 1",
                  "5e5a+ 5e5b+ 5e5c+ 5e1e 5e2e 5e3e 5e4e 5e5d 5e5f 5e5g 5e5h 5e5i 5e6e 5e7e 5e8e 5e9e", nullptr},
        OrderCase{"RookInZonePromotesEverywhere", "9/4R4/9/9/9/9/9/9/9 b - 1",
                  "5b1b+ 5b2b+ 5b3b+ 5b4b+ 5b5a+ 5b5c+ 5b5d+ 5b5e+ 5b5f+ 5b5g+ 5b5h+ 5b5i+ 5b6b+ 5b7b+ 5b8b+ "
                  "5b9b+",
                  nullptr},
        OrderCase{"BishopCaptureIntoZone", "9/9/6p2/9/9/3B5/9/9/9 b - 1",
                  "6f3c+ 6f9c+ 6f3i 6f4d 6f4h 6f5e 6f5g 6f7e 6f7g 6f8d 6f8h 6f9i", nullptr},
        OrderCase{"BishopsAndRooksShareOneLoop", "9/9/9/9/9/9/9/7R1/6B1R b - 1",
                  "1i1a+ 1i1b+ 1i1c+ 1i1d 1i1e 1i1f 1i1g 1i1h 1i2i 2h2a+ 2h2b+ 2h2c+ 2h1h 2h2d 2h2e 2h2f "
                  "2h2g 2h2i 2h3h 2h4h 2h5h 2h6h 2h7h 2h8h 2h9h 3i9c+ 3i4h 3i5g 3i6f 3i7e 3i8d",
                  nullptr},
        OrderCase{"GoldLikesKingHorseDragonShareOneLoop", "9/9/9/9/9/9/9/9/5K+P+B+R b - 1",
                  "1i1a 1i1b 1i1c 1i1d 1i1e 1i1f 1i1g 1i1h 1i2h 2i1h 2i2h 2i3h 2i4g 2i5f 2i6e 2i7d 2i8c "
                  "2i9b 3i2h 3i3h 3i4h 4i3h 4i4h 4i5h 4i5i",
                  nullptr},
        OrderCase{"NoEmptySquareNoDrops", "lnsgkgsnl/lnsgkgsnl/lnsgkgsnl/lnsgkgsnl/lnsgkgsnl/lnsgkgsnl/"
                  "lnsgkgsnl/lnsgkgsnl/lnsgkgsnl b RBGSNLP 1", "", ""},
        // Evasions: king steps first (a slider's line through the king stays covered), then
        // interpositions; captures of the checker come in the usual groups.
        OrderCase{"RookCheckDropsBetweenOnly", "4r4/9/9/9/4K4/9/9/9/9 b G 1",
                  "5e4d 5e4e 5e4f 5e6d 5e6e 5e6f G*5b G*5c G*5d", "5e4d 5e4e 5e4f 5e6d 5e6e 5e6f G*5b G*5c G*5d"},
        OrderCase{"DoubleCheckOnlyKingSteps", "4r4/9/3n5/9/4K4/9/9/9/9 b G 1",
                  "5e4d 5e4e 5e4f 5e6d 5e6e 5e6f", "5e4d 5e4e 5e4f 5e6d 5e6e 5e6f"},
        OrderCase{"EvasionKingStepsIgnoreNonCheckers", "2b1r4/9/9/9/4K4/9/9/9/9 b R 1",
                  "5e4d 5e4e 5e4f 5e6d 5e6e 5e6f R*5b R*5c R*5d", "5e4d 5e4e 5e4f 5e6d 5e6e 5e6f R*5b R*5c R*5d"},
        OrderCase{"EvasionCaptureAndBlock", "R3r2B1/9/9/9/4K4/9/9/9/9 b - 1",
                  "5e4d 5e4e 5e4f 5e6d 5e6e 5e6f 2a5d+ 9a5a+", nullptr}),
    [](const testing::TestParamInfo<OrderCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tavlon
