#include "board/movegen/drops.h"

#include <gtest/gtest.h>

#include "core/square_sets.h"
#include "board/attack_tables.h"
#include "board/position/position.h"
#include "movegen_test_helpers.h"

namespace tavlon {
namespace {

using test_positions::position_of;
using test::split_moves;
using test::squares;
using test::usi_texts;

constexpr Hand hand_of(std::initializer_list<HandPiece> kinds) {
  Hand hand;
  for (HandPiece kind : kinds) hand.add(kind);
  return hand;
}

TEST(DropKindTableTest, HeldKindsComeKnightLanceFirstWithTheirRankBars) {
  struct Row {
    unsigned mask;
    std::vector<PieceType> kinds;
    uint8_t skip_last;
    uint8_t skip_second;
  };
  for (const Row& row : std::vector<Row>{{1, {KNIGHT}, 1, 1},
                                         {2, {LANCE}, 1, 0},
                                         {3, {KNIGHT, LANCE}, 2, 1},
                                         {12, {SILVER, GOLD}, 0, 0},
                                         {63, {KNIGHT, LANCE, SILVER, GOLD, BISHOP, ROOK}, 2, 1}}) {
    const DropKindRow& got = DROP_KIND_TABLE[row.mask];
    ASSERT_EQ(got.count, row.kinds.size()) << row.mask;
    EXPECT_TRUE(std::equal(row.kinds.begin(), row.kinds.end(), got.kinds.begin())) << row.mask;
    EXPECT_EQ(got.skip_last, row.skip_last) << row.mask;
    EXPECT_EQ(got.skip_second, row.skip_second) << row.mask;
  }
  EXPECT_EQ(held_kinds_mask(hand_of({HAND_PAWN, HAND_ROOK, HAND_KNIGHT, HAND_GOLD})), 0b101001u);
}

struct PieceDropCase {
  const char* name;
  Color color;
  Hand hand;
  Bitboard targets;
  const char* expected;
};

class PieceDropTest : public testing::TestWithParam<PieceDropCase> {};

TEST_P(PieceDropTest, DropsHonourRankLimitsInPassOrder) {
  const PieceDropCase& c = GetParam();
  MoveList list;
  if (c.color == BLACK) {
    generate_piece_drops<BLACK>(list, c.targets, c.hand);
  } else {
    generate_piece_drops<WHITE>(list, c.targets, c.hand);
  }
  EXPECT_EQ(usi_texts(list), split_moves(c.expected));
}

constexpr Hand ALL_BUT_PAWN = hand_of({HAND_KNIGHT, HAND_LANCE, HAND_SILVER, HAND_GOLD, HAND_BISHOP, HAND_ROOK});

INSTANTIATE_TEST_SUITE_P(
    Cases, PieceDropTest,
    testing::Values(
        PieceDropCase{"BlackKnightRanksCToI", BLACK, hand_of({HAND_KNIGHT}), FILE_MASKS[FILE_5],
                      "N*5c N*5d N*5e N*5f N*5g N*5h N*5i"},
        PieceDropCase{"BlackLanceRanksBToI", BLACK, hand_of({HAND_LANCE}), FILE_MASKS[FILE_5],
                      "L*5b L*5c L*5d L*5e L*5f L*5g L*5h L*5i"},
        PieceDropCase{"GoldEverywhereAscending", BLACK, hand_of({HAND_GOLD}), FILE_MASKS[FILE_5] | FILE_MASKS[FILE_9],
                      "G*5a G*5b G*5c G*5d G*5e G*5f G*5g G*5h G*5i G*9a G*9b G*9c G*9d G*9e G*9f G*9g G*9h G*9i"},
        PieceDropCase{"WhiteKnightRanksAToG", WHITE, hand_of({HAND_KNIGHT}), FILE_MASKS[FILE_5],
                      "N*5a N*5b N*5c N*5d N*5e N*5f N*5g"},
        // The second-last rank's pass comes before the other ranks.
        PieceDropCase{"WhiteLanceRanksAToH", WHITE, hand_of({HAND_LANCE}), FILE_MASKS[FILE_8],
                      "L*8h L*8a L*8b L*8c L*8d L*8e L*8f L*8g"},
        PieceDropCase{"BlackSixKindsOnThreeRanks", BLACK, ALL_BUT_PAWN, squares({SQ_1A, SQ_1B, SQ_1C}),
                      "S*1a G*1a B*1a R*1a L*1b S*1b G*1b B*1b R*1b N*1c L*1c S*1c G*1c B*1c R*1c"},
        PieceDropCase{"WhiteSixKindsLastRankFirst", WHITE, ALL_BUT_PAWN, squares({SQ_1G, SQ_1H, SQ_1I}),
                      "S*1i G*1i B*1i R*1i L*1h S*1h G*1h B*1h R*1h N*1g L*1g S*1g G*1g B*1g R*1g"},
        PieceDropCase{"KnightHeldRestrictedRanksFirst", BLACK, hand_of({HAND_KNIGHT, HAND_GOLD}),
                      squares({SQ_1A, SQ_2A, SQ_1B, SQ_1C}), "G*1a G*2a G*1b N*1c G*1c"},
        PieceDropCase{"NoKnightOrLanceSinglePass", BLACK, hand_of({HAND_SILVER}),
                      squares({SQ_1A, SQ_2A, SQ_1B, SQ_1C}), "S*1a S*1b S*1c S*2a"},
        PieceDropCase{"EmptyTargets", BLACK, ALL_BUT_PAWN, Bitboard{}, ""},
        PieceDropCase{"PawnsOnlyHand", BLACK, hand_of({HAND_PAWN}), FILE_MASKS[FILE_5], ""}),
    [](const testing::TestParamInfo<PieceDropCase>& param) { return std::string(param.param.name); });

struct PawnDropCase {
  const char* name;
  const char* sfen;
  Bitboard targets;
  const char* expected;
};

class PawnDropTest : public testing::TestWithParam<PawnDropCase> {};

TEST_P(PawnDropTest, DropsSkipLastRankPawnFilesAndMate) {
  const Position pos = position_of(GetParam().sfen);
  MoveList list;
  if (pos.side_to_move() == BLACK) {
    generate_pawn_drops<BLACK>(pos, list, GetParam().targets, pos.hand(BLACK));
  } else {
    generate_pawn_drops<WHITE>(pos, list, GetParam().targets, pos.hand(WHITE));
  }
  EXPECT_EQ(usi_texts(list), split_moves(GetParam().expected));
}

constexpr Bitboard RANK_E_SQUARES = [] {
  Bitboard bb;
  for (int f = 0; f < FILE_NB; ++f) bb.set(make_square(File(f), Rank::RANK_E));
  return bb;
}();

INSTANTIATE_TEST_SUITE_P(
    Cases, PawnDropTest,
    testing::Values(
        // Only an unpromoted pawn of the dropping side bars its file.
        PawnDropCase{"OwnPawnBarsFile", "9/9/9/9/9/9/2p1P1+P2/9/9 b P 1", RANK_E_SQUARES,
                     "P*1e P*2e P*3e P*4e P*6e P*7e P*8e P*9e"},
        PawnDropCase{"WhiteOwnPawnBarsFile", "9/9/9/9/9/9/2p1P1+P2/9/9 w p 1", RANK_E_SQUARES,
                     "P*1e P*2e P*3e P*4e P*5e P*6e P*8e P*9e"},
        PawnDropCase{"NeverOnLastRank", "9/9/9/9/9/9/9/9/9 b P 1", FILE_MASKS[FILE_1],
                     "P*1b P*1c P*1d P*1e P*1f P*1g P*1h P*1i"},
        PawnDropCase{"WhiteNeverOnLastRank", "9/9/9/9/9/9/9/9/9 w p 1", FILE_MASKS[FILE_1],
                     "P*1a P*1b P*1c P*1d P*1e P*1f P*1g P*1h"},
        PawnDropCase{"NoPawnInHand", "9/9/9/9/9/9/9/9/9 b G 1", FILE_MASKS[FILE_1], ""},
        // The defended pawn on 1b leaves the king on 1a no square: a drop-pawn mate.
        PawnDropCase{"MatingDropLeftOut", "8k/6S2/7G1/9/9/9/9/9/K8 b P 1", FILE_MASKS[FILE_1].andnot(square_bb(SQ_1A)),
                     "P*1c P*1d P*1e P*1f P*1g P*1h P*1i"},
        PawnDropCase{"CheckWithEscapeListed", "8k/9/7G1/9/9/9/9/9/K8 b P 1", FILE_MASKS[FILE_1].andnot(square_bb(SQ_1A)),
                     "P*1b P*1c P*1d P*1e P*1f P*1g P*1h P*1i"}),
    [](const testing::TestParamInfo<PawnDropCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tavlon
