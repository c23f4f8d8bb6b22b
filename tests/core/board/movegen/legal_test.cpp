#include "board/movegen/legal.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "board/movegen/pseudo_legal.h"
#include "board/position/handicap_preset.h"
#include "movegen_test_helpers.h"

namespace tavlon {
namespace {

using test::position_from;
using test::split_moves;
using test::usi_texts;

std::vector<std::string> legal_texts(std::string_view sfen) {
  MoveList list;
  generate_legal_moves(position_from(sfen), list);
  return usi_texts(list);
}

TEST(LegalMovesTest, StartPositionKeepsGenerationOrder) {
  EXPECT_EQ(legal_texts(START_SFEN),
            split_moves("1g1f 2g2f 3g3f 4g4f 5g5f 6g6f 7g7f 8g8f 9g9f 1i1h 9i9h 3i3h 3i4h 7i6h 7i7h "
                        "2h1h 2h3h 2h4h 2h5h 2h6h 2h7h 4i3h 4i4h 4i5h 5i4h 5i5h 5i6h 6i5h 6i6h 6i7h"));
}

TEST(LegalMovesTest, ListsEveryNonPromotion) {
  EXPECT_EQ(legal_texts("9/9/6p2/9/9/3B5/9/9/9 b - 1"),
            split_moves("6f3c+ 6f3c 6f9c+ 6f9c 6f3i 6f4d 6f4h 6f5e 6f5g 6f7e 6f7g 6f8d 6f8h 6f9i"));
  EXPECT_EQ(legal_texts("9/9/9/4P4/9/9/9/9/9 b - 1"), split_moves("5d5c+ 5d5c"));
  EXPECT_EQ(legal_texts("9/9/9/9/8L/9/9/9/9 b - 1"), split_moves("1e1a+ 1e1b+ 1e1c+ 1e1b 1e1c 1e1d"));
}

// A pinned rook on 5g (White rook 5a, Black king 5i) keeps the file, the capture included.
constexpr std::string_view PINNED_ROOK = "4r4/9/9/9/9/9/4R4/9/4K4 b - 1";

TEST(LegalMovesTest, PinnedPieceStaysOnItsLine) {
  std::vector<std::string> rook_moves;
  for (const std::string& move : legal_texts(PINNED_ROOK)) {
    if (move.starts_with("5g")) rook_moves.push_back(move);
  }
  std::ranges::sort(rook_moves);
  EXPECT_EQ(rook_moves, split_moves("5g5a 5g5a+ 5g5b 5g5b+ 5g5c 5g5c+ 5g5d 5g5e 5g5f 5g5h"));
}

TEST(LegalMovesTest, KingNeverStepsAlongTheCheckingLineOrOntoDefendedChecker) {
  const std::vector<std::string> undefended = legal_texts("9/9/9/9/9/9/4r4/4K4/9 b - 1");
  EXPECT_NE(std::ranges::find(undefended, "5h5g"), undefended.end());
  EXPECT_EQ(std::ranges::find(undefended, "5h5i"), undefended.end());
  const std::vector<std::string> defended = legal_texts("9/9/9/9/9/4g4/4r4/4K4/9 b - 1");
  EXPECT_EQ(std::ranges::find(defended, "5h5g"), defended.end());
  EXPECT_EQ(std::ranges::find(defended, "5h5i"), defended.end());
}

struct FilterCase {
  const char* generated;
  const char* kept;
};

class FilterOrderTest : public testing::TestWithParam<FilterCase> {};

// A removed entry takes the list's last entry, which is examined next.
TEST_P(FilterOrderTest, RemovedEntryTakesTheLastOne) {
  const Position pos = position_from(PINNED_ROOK);
  MoveList list;
  for (const std::string& text : split_moves(GetParam().generated)) list.push_back(*Move::from_usi(text));
  filter_legal_moves<BLACK>(pos, list);
  EXPECT_EQ(usi_texts(list), split_moves(GetParam().kept));
}

INSTANTIATE_TEST_SUITE_P(Cases, FilterOrderTest,
                         testing::Values(FilterCase{"5g5f 5g4g 5g5h 5i4h", "5g5f 5i4h 5g5h"},
                                         FilterCase{"5g5f 5g4g 5g5h 5g6g", "5g5f 5g5h"},
                                         FilterCase{"5g4g 5g6g", ""},
                                         FilterCase{"P*5b 5i5h 5i4i", "P*5b 5i5h 5i4i"}));

TEST(LegalMovesTest, WithoutKingEveryMoveIsKept) {
  const Position pos = position_from("9/9/9/9/4r4/9/4B4/9/9 b G 1");
  MoveList pseudo;
  generate_non_evasions<BLACK, PromotionChoice::Full>(pos, pseudo);
  MoveList legal;
  generate_legal_moves(pos, legal);
  EXPECT_TRUE(std::ranges::equal(legal, pseudo));
}

struct MatedCase {
  const char* sfen;
  bool mated;
};

class MatedTest : public testing::TestWithParam<MatedCase> {};

TEST_P(MatedTest, TrueExactlyWithoutLegalMove) {
  const Position pos = position_from(GetParam().sfen);
  EXPECT_EQ(is_mated(pos), GetParam().mated);
  MoveList legal;
  generate_legal_moves(pos, legal);
  EXPECT_EQ(legal.empty(), GetParam().mated);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatedTest,
                         testing::Values(MatedCase{START_SFEN.data(), false},
                                         // Checkmate: the gold on 5b is defended by the pawn.
                                         MatedCase{"4k4/4G4/4P4/9/9/9/9/9/K8 w - 1", true},
                                         // The same with the gold undefended: the king takes it.
                                         MatedCase{"4k4/4G4/9/9/9/9/9/9/K8 w - 1", false},
                                         // Not in check and nothing to move.
                                         MatedCase{"4k4/9/9/9/9/9/9/9/9 b - 1", true},
                                         // In check but a drop interposes.
                                         MatedCase{"k8/9/9/9/9/9/9/9/K7r b G 1", false}));

}  // namespace
}  // namespace tavlon
