#include <gtest/gtest.h>

#include <string>

#include "records/formats/start_board.h"

namespace tavlon {
namespace {

const CsaHandMap NO_HANDS{{'+', {}}, {'-', {}}};

// The start a board and hands make, as the board's SFEN writer prints it, or the error's text.
std::string start_text(const CsaBoardMap& board, const CsaHandMap& hands = NO_HANDS, Color side = BLACK) {
  const auto start = start_from_maps(board, hands, side);
  if (!start) {
    if (const auto* sfen = std::get_if<SfenError>(&start.error())) return "sfen error: " + to_string(*sfen);
    return std::get<std::string>(start.error());
  }
  return start->to_sfen(true);
}

TEST(StartFromMaps, PlacesRanksTopFirstAndFilesNineFirst) {
  EXPECT_EQ(start_text({}), "9/9/9/9/9/9/9/9/9 b - 1");
  EXPECT_EQ(start_text({{{5, 1}, {"OU", '-'}}}, NO_HANDS, WHITE), "4k4/9/9/9/9/9/9/9/9 w - 1");
  EXPECT_EQ(start_text({{{1, 9}, {"RY", '+'}}, {{9, 9}, {"KY", '+'}}, {{5, 5}, {"TO", '-'}}, {{4, 4}, {"NK", ' '}}}),
            "9/9/9/5+N3/4+p4/9/9/9/L7+R b - 1");
  // A square written twice keeps its last value: the map holds one entry per key.
  CsaBoardMap map;
  map[{5, 5}] = {"FU", '+'};
  map[{5, 5}] = {"KI", '-'};
  EXPECT_EQ(start_text(map), "9/9/9/9/4g4/9/9/9/9 b - 1");
}

TEST(StartFromMaps, RefusesTheFirstUnknownCodeInReadingOrder) {
  EXPECT_EQ(start_text({{{5, 1}, {"XY", '-'}}}), "unknown piece code: XY");
  EXPECT_EQ(start_text({{{1, 1}, {"fu", '+'}}, {{9, 2}, {"FUU", '+'}}}), "unknown piece code: fu");
  // Reading order, not the map's (file, rank) order: rank 1 comes first, and file 9 before file 1.
  EXPECT_EQ(start_text({{{1, 2}, {"AA", '+'}}, {{9, 1}, {"BB", '+'}}}), "unknown piece code: BB");
  EXPECT_EQ(start_text({{{1, 3}, {"AA", '+'}}, {{9, 3}, {"BB", '+'}}, {{5, 3}, {"FU", '+'}}}), "unknown piece code: BB");
  // Keys off the board are never read, whatever they hold.
  EXPECT_EQ(start_text({{{0, 1}, {"XX", '+'}}, {{5, 10}, {"YY", '+'}}, {{5, 1}, {"OU", '-'}}}), "4k4/9/9/9/9/9/9/9/9 b - 1");
}

TEST(StartFromMaps, HoldsBothHandsAsTheSfenWriterPrintsThem) {
  EXPECT_EQ(start_text({}, {{'+', {{"HI", 1}, {"FU", 2}}}, {'-', {{"GI", 1}}}}), "9/9/9/9/9/9/9/9/9 b R2Ps 1");
  EXPECT_EQ(start_text({}, {{'+', {}}, {'-', {{"FU", 18}}}}), "9/9/9/9/9/9/9/9/9 b 18p 1");
  // Kings, promoted codes and zero counts are not held pieces.
  EXPECT_EQ(start_text({}, {{'+', {{"OU", 1}, {"TO", 2}, {"KI", 0}}}, {'-', {{"KA", 1}}}}), "9/9/9/9/9/9/9/9/9 b b 1");
}

TEST(StartFromMaps, RefusesACountPastItsFieldAsTheSfenParserDoes) {
  EXPECT_EQ(start_text({}, {{'+', {{"FU", 32}}}, {'-', {}}}), "sfen error: " + to_string(SfenError::invalid_hand_count(PAWN, 32)));
  EXPECT_EQ(start_text({}, {{'+', {}}, {'-', {{"KA", 4}, {"FU", 40}}}}),
            "sfen error: " + to_string(SfenError::invalid_hand_count(PAWN, 40)));
  EXPECT_EQ(start_text({}, {{'+', {{"HI", 3}}}, {'-', {}}}), "9/9/9/9/9/9/9/9/9 b 3R 1");
}

TEST(StartFromMaps, NeedsBothHandSides) {
  EXPECT_EQ(start_text({}, {}), "hand counts missing side");
  EXPECT_EQ(start_text({}, {{'+', {{"FU", 1}}}}), "hand counts missing side");
  EXPECT_EQ(start_text({{{5, 1}, {"OU", '-'}}}, {{'-', {}}}), "hand counts missing side");
}

TEST(AddStartHand, CountsPastTheFieldAreRefusedWithTheirTotal) {
  PositionState start;
  ASSERT_TRUE(add_start_hand(start, WHITE, GOLD, 3).has_value());
  EXPECT_EQ(add_start_hand(start, WHITE, GOLD, 5), std::unexpected(SfenError::invalid_hand_count(GOLD, 8)));
  EXPECT_EQ(add_start_hand(start, BLACK, PAWN, uint64_t{1} << 40),
            std::unexpected(SfenError::invalid_hand_count(PAWN, 4294967295U)));
  EXPECT_EQ(start.to_sfen(true), "9/9/9/9/9/9/9/9/9 b 3g 0");
}

}  // namespace
}  // namespace tavlon
