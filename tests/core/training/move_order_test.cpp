#include "training/move_order.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/positions.h"
#include "support/random_games.h"

namespace tavlon {
namespace {

std::vector<std::string> usi_of(const SortedLegalMoves& moves) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < moves.size(); ++i) texts.push_back(moves[i].move().to_usi());
  return texts;
}

TEST(MoveOrder, StartPositionOrder) {
  const std::vector<std::string> expected{
      "5g5f", "4g4f", "6g6f", "3g3f", "7g7f", "2g2f", "8g8f", "1g1f", "9g9f", "1i1h",
      "9i9h", "3i4h", "7i6h", "3i3h", "7i7h", "4i5h", "6i5h", "4i4h", "6i6h", "4i3h",
      "6i7h", "2h5h", "2h4h", "2h6h", "2h3h", "2h7h", "2h1h", "5i5h", "5i4h", "5i6h"};
  const Position start;
  EXPECT_EQ(usi_of(SortedLegalMoves(start)), expected);
}

// The image of a position turned by 180 degrees with the colours swapped.
Position rotated(const Position& position) {
  PositionState state = position.to_position_state();
  PositionState turned = state;
  for (std::size_t sq = 0; sq < SQ_NB; ++sq) {
    const Piece piece = state.board[SQ_NB - 1 - sq];
    turned.board[sq] = piece == NO_PIECE ? NO_PIECE : make_piece(~color_of(piece), type_of(piece));
  }
  turned.hands = {state.hands[WHITE], state.hands[BLACK]};
  turned.side_to_move = ~state.side_to_move;
  return Position::from_position_state(turned);
}

Square flip(Square sq) { return Square(SQ_NB - 1 - sq); }

// Ordering properties over random positions: the rotated image lists the rotated moves at the
// same indexes; the first three fields split the list into runs in the stated order; the
// selection and the index search agree with the sorted list.
TEST(MoveOrder, RandomPositionsKeepTheOrderContract) {
  std::mt19937_64 rng(11);
  for (int round = 0; round < 300; ++round) {
    Position position = test::random_position(rng, rng() % 140);
    const SortedLegalMoves sorted(position);
    const Position image = rotated(position);
    const SortedLegalMoves image_sorted(image);
    ASSERT_EQ(sorted.size(), image_sorted.size()) << position.to_sfen();
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      const Move move = sorted[i].move();
      const Move turned = image_sorted[i].move();
      EXPECT_EQ(turned.to(), flip(move.to()));
      if (move.is_drop()) {
        EXPECT_EQ(turned.raw() & 0xFF80, move.raw() & 0xFF80);
      } else {
        EXPECT_EQ(turned.from(), flip(move.from()));
        EXPECT_EQ(turned.is_promotion(), move.is_promotion());
      }
    }
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      const Move32 move = sorted[i];
      const Piece target = position.piece_on(move.to());
      const bool capture = !move.is_drop() && target != NO_PIECE;
      const std::uint32_t group = unsigned{move.is_drop()} << 2 | unsigned{capture} << 1 | unsigned{move.is_promotion()};
      EXPECT_LE(previous, group) << move.move().to_usi() << " on " << position.to_sfen();
      previous = group;
    }
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      KeyedLegalMoves keyed(position);
      EXPECT_EQ(keyed.index_of(sorted[i]), i);
      EXPECT_EQ(keyed.at(i), sorted[i]);
    }
  }
}

TEST(MoveOrder, GoldsToOneSquareOrderByOriginRankThenFile) {
  const Position position = test_positions::position_of("4k4/9/9/9/9/9/9/9/3GKG3 b - 1");
  const SortedLegalMoves sorted(position);
  std::vector<std::string> golds_to_5h;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const std::string usi = sorted[i].move().to_usi();
    if (usi.ends_with("5h") && usi[1] == 'i' && usi != "5i5h") golds_to_5h.push_back(usi);
  }
  EXPECT_EQ(golds_to_5h, (std::vector<std::string>{"4i5h", "6i5h"}));
}

TEST(MoveOrder, NoLegalMoveGivesAnEmptyList) {
  // Black is mated: the gold on 5b is defended by the silver.
  const Position position = test_positions::position_of("4k4/4G4/4S4/9/9/9/9/9/4K4 w - 1");
  EXPECT_EQ(SortedLegalMoves(position).size(), 0u);
  EXPECT_EQ(KeyedLegalMoves(position).index_of(Move32(0)), std::nullopt);
}

TEST(MoveOrder, KeyPacksTheMoveBackOut) {
  const Position start;
  const Move32 move = start.move32_from_move(Move::from_usi("7g7f").value());
  EXPECT_EQ(MoveSortKey::of(start, move).move(), move);
}

}  // namespace
}  // namespace tavlon
