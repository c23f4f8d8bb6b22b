/*
 * Checks what a Position derives when it is set up from SFEN text, from a parsed state or as the
 * start position: king squares, checkers, pins, hash keys, material and hands. Further tests cover
 * the widening of 16-bit moves to 32 bits, which depends on the piece standing on the origin
 * square, and the reset of the state stack. No moves are played here, so the expected values come
 * from set-up alone.
 */
#include "board/position/position.h"

#include <gtest/gtest.h>

#include "support/positions.h"
#include "board/position/handicap_preset.h"
#include "board/zobrist.h"

namespace tavlon {
namespace {

using test_positions::START;

// Returns a Position directly, which keeps the cases short; the test of a failing parse calls
// Position::from_sfen instead, whose result carries the error.
constexpr auto from_sfen = test_positions::position_of;

TEST(PositionSetUp, StartPosition) {
  const Position position;
  EXPECT_EQ(position.to_sfen(), START_SFEN);
  EXPECT_EQ(position.king_square(BLACK), SQ_5I);
  EXPECT_EQ(position.king_square(WHITE), SQ_5A);
  EXPECT_TRUE(position.checkers().empty());
  EXPECT_EQ(position.state().material_value, 0);
  EXPECT_EQ(position.hand_key(), 0u);
  // The full key is the board key XOR the hand key, so with empty hands the two are equal.
  EXPECT_EQ(position.key(), position.board_key());
  EXPECT_EQ(position.game_ply(), 1);
  EXPECT_EQ(position.state_index(), 0u);
  EXPECT_EQ(position.states().chunk_count(), 1u);
  EXPECT_EQ(position.pieces(BLACK).popcount(), 20);
  EXPECT_EQ(position.pieces(PAWN).popcount(), 18);
  EXPECT_EQ(position.pieces(WHITE, BISHOP, ROOK).popcount(), 2);
  EXPECT_EQ(position.golds().popcount(), 4);
  EXPECT_EQ(position.hdk().popcount(), 2);
  EXPECT_EQ(position.impasse_rule(), ImpasseRule::None);
  EXPECT_EQ(position.state().last_move, Move32{});
  EXPECT_EQ(position.state().repetition_state, RepetitionState::None);
  // Black's pieces that could check White's king: nothing is close enough yet.
  EXPECT_TRUE(position.check_squares(GOLD).test(SQ_5B));
  // A king can never give check, so its set stays empty even with the enemy king on the board.
  EXPECT_TRUE(position.check_squares(KING).empty());
}

// A board without kings is a valid set-up. Both king squares are SQ_NONE, and the pins, checkers
// and check squares must come out empty instead of being looked up from a square that doesn't
// exist.
TEST(PositionSetUp, EmptyBoardWithEitherSideToMove) {
  const Position black = from_sfen("9/9/9/9/9/9/9/9/9 b - 1");
  EXPECT_EQ(black.king_square(BLACK), SQ_NONE);
  EXPECT_EQ(black.king_square(WHITE), SQ_NONE);
  const StateInfo& st = black.state();
  for (const Color c : {BLACK, WHITE}) {
    EXPECT_TRUE(black.pinners(c).empty());
    EXPECT_TRUE(black.blockers_for_king(c).empty());
  }
  EXPECT_TRUE(st.checkers.empty());
  for (uint8_t type = 0; type < PIECE_TYPE_NB; ++type) EXPECT_TRUE(black.check_squares(PieceType(type)).empty());
  // The pawn key starts from a seed, not from zero, and leaves out the side to move: it is the
  // same for White below, while the board key gains ZOBRIST_SIDE.
  EXPECT_EQ(st.pawn_key, ZOBRIST_PAWN_SEED);
  EXPECT_EQ(st.material_value, 0);
  EXPECT_EQ(black.key(), 0u);

  const Position white = from_sfen("9/9/9/9/9/9/9/9/9 w - 1");
  EXPECT_EQ(white.board_key(), ZOBRIST_SIDE);
  EXPECT_EQ(white.key(), ZOBRIST_SIDE);
  EXPECT_EQ(white.state().pawn_key, ZOBRIST_PAWN_SEED);
}

struct PinCase {
  std::string sfen;
  // Pieces of either colour that stand alone between Black's king and an enemy slider.
  Bitboard blockers;
  // Enemy sliders whose single blocker belongs to Black; a blocker of White's own leaves this
  // empty.
  Bitboard pinners;
  friend void PrintTo(const PinCase& c, std::ostream* os) { *os << c.sfen; }
};

class PositionPins : public testing::TestWithParam<PinCase> {};

TEST_P(PositionPins, BlockersAndPinnersOfBlacksKing) {
  const Position position = from_sfen(GetParam().sfen);
  EXPECT_EQ(position.blockers_for_king(BLACK), GetParam().blockers);
  EXPECT_EQ(position.pinners(BLACK), GetParam().pinners);
}

// With a White rook on 5a and Black's king on 5i, a lone silver on 5c is a blocker and the rook a
// pinner. A White pawn there is still a blocker, but pins nothing. Two pieces in between cancel
// both sets. The last rows do the same along a diagonal and, for a promoted rook, along a rank.
INSTANTIATE_TEST_SUITE_P(
    Cases, PositionPins,
    testing::Values(PinCase{"4r4/9/4S4/9/9/9/9/9/4K4 b - 1", square_bb(SQ_5C), square_bb(SQ_5A)},
                    PinCase{"4r4/9/4p4/9/9/9/9/9/4K4 b - 1", square_bb(SQ_5C), Bitboard{}},
                    PinCase{"4r4/9/4S4/4p4/9/9/9/9/4K4 b - 1", Bitboard{}, Bitboard{}},
                    // A lance pins along its file only toward the king it faces.
                    PinCase{"4l4/9/4S4/9/9/9/9/9/4K4 b - 1", square_bb(SQ_5C), square_bb(SQ_5A)},
                    PinCase{"4K4/9/4S4/9/9/9/9/9/4l4 b - 1", Bitboard{}, Bitboard{}},
                    PinCase{"b8/9/2S6/9/4K4/9/9/9/9 b - 1", square_bb(SQ_7C), square_bb(SQ_9A)},
                    PinCase{"9/9/9/9/+r1G1K4/9/9/9/9 b - 1", square_bb(SQ_7E), square_bb(SQ_9E)}));

TEST(PositionSetUp, HandsCountInMaterialAndHandKey) {
  const Position black = from_sfen("9/9/9/9/9/9/9/9/9 b R3P 1");
  // Pieces in hand count from Black's side: three pawns and a rook give 270 + 990 = 1260, and the
  // same hand for White gives -1260.
  EXPECT_EQ(black.state().material_value, 3 * 90 + 990);
  // Hand keys are added once per piece, not XORed; with XOR a pair of equal pieces would cancel
  // out and three pawns would look like one.
  EXPECT_EQ(black.hand_key(), 3 * ZOBRIST_HAND[0][1] + ZOBRIST_HAND[0][6]);
  EXPECT_EQ(black.key(), black.board_key() ^ black.hand_key());
  const Position white = from_sfen("9/9/9/9/9/9/9/9/9 b r3p 1");
  EXPECT_EQ(white.state().material_value, -(3 * 90 + 990));
  EXPECT_EQ(black.state().side_to_move_hand, black.hand(BLACK));
}

// Squares are numbered by file and then rank, so 1i is 8 and 9i is 80. With two Black kings the
// one on 80 is kept.
TEST(PositionSetUp, TwoKingsKeepTheHigherSquare) {
  const Position position = from_sfen("9/9/9/9/9/9/9/9/K7K b - 1");
  EXPECT_EQ(position.king_square(BLACK), SQ_9I);
}

TEST(PositionSetUp, FromSfenPassesTheParseErrorOn) {
  const auto position = Position::from_sfen("9/9/9 b - 1");
  ASSERT_FALSE(position.has_value());
  EXPECT_EQ(to_string(position.error()), "invalid square");
}

// Checkers are computed only against the king of the side to move. The same board with White to
// move therefore reports none, although the lance still attacks Black's king.
TEST(PositionSetUp, CheckersOfTheSideToMove) {
  const Position position = from_sfen("4k4/9/9/9/9/9/9/4l4/4K4 b - 1");
  EXPECT_EQ(position.checkers(), square_bb(SQ_5H));
  EXPECT_TRUE(position.in_check());
  // White's lance looks toward rank i: it checks Black's king, not White's.
  const Position white_to_move = from_sfen("4k4/9/9/9/9/9/9/4l4/4K4 w - 1");
  EXPECT_TRUE(white_to_move.checkers().empty());
}

struct WidenCase {
  uint16_t move;
  // The low half repeats the move and the high half holds the piece as it stands after the move; 0
  // marks a move that can't be widened.
  uint32_t widened;
  std::string sfen;
  friend void PrintTo(const WidenCase& c, std::ostream* os) { *os << c.move << " on " << c.sfen; }
};

class PositionWidening : public testing::TestWithParam<WidenCase> {};

TEST_P(PositionWidening, Move32FromMove) {
  const Position position = from_sfen(GetParam().sfen);
  EXPECT_EQ(position.move32_from_move(Move(GetParam().move)).raw(), GetParam().widened);
}

// The destination fills the low seven bits and the origin the next seven: 7g is 6 * 9 + 6 = 60 and
// 7f is 59.
constexpr uint16_t P7G7F = 60 << 7 | 59;
// Bit 0x4000 marks a drop, and the origin bits then hold the piece type, 1 for a pawn.
constexpr uint16_t DROP_P5E = 0x4000 | 1 << 7 | 40;
// Promotion adds 8 to the piece, so a pawn goes from 1 to 9, and White's pieces add 16, so White's
// pawn is 17. The 0x8000 flag is cleared on a drop but turns a gold or king move into 0. Hands are
// not consulted: the pawn drop widens although Black holds none. Values with equal origin and
// destination, such as 129 = 1 * 128 + 1, pass through unchanged with no piece added.
INSTANTIATE_TEST_SUITE_P(
    Cases, PositionWidening,
    testing::Values(WidenCase{P7G7F, P7G7F | 1u << 16, START},
                    WidenCase{P7G7F | 0x8000, P7G7F | 0x8000 | 9u << 16, START},
                    WidenCase{50 << 7 | 49, 0, START},                       // from an empty square
                    WidenCase{3 << 7 | 4, 0, START},                         // from a White pawn
                    WidenCase{81 << 7 | 40, 0, START},                       // origin 81
                    WidenCase{60 << 7 | 81, 0, START},                       // destination 81
                    WidenCase{0x4000 | 8 << 7 | 40, 0, START},               // drop of a king
                    WidenCase{0x4000 | 0 << 7 | 40, 0, START},               // drop of nothing
                    WidenCase{DROP_P5E, DROP_P5E | 1u << 16, START},
                    WidenCase{DROP_P5E | 0x8000, DROP_P5E | 1u << 16, START},
                    WidenCase{DROP_P5E, DROP_P5E | 17u << 16, "9/9/9/9/9/9/9/9/9 w - 1"},
                    WidenCase{53 << 7 | 52, (53 << 7 | 52) | 7u << 16, START},
                    WidenCase{(53 << 7 | 52) | 0x8000, 0, START},             // gold with the flag
                    WidenCase{(44 << 7 | 43) | 0x8000, 0, START},             // king with the flag
                    WidenCase{0, 0, START}, WidenCase{129, 129, START}, WidenCase{258, 258, START},
                    WidenCase{387, 387, START}, WidenCase{516, 516, START}));

// Starting from another board, side and ply shows that nothing of the old position survives in the
// comparison with a fresh one.
TEST(PositionSetUp, SetStartposResetsTheStackAndKeepsOneBlock) {
  Position position = from_sfen("9/9/9/9/9/9/9/9/9 w - 5");
  position.set_startpos();
  EXPECT_EQ(position, Position{});
  EXPECT_EQ(position.states().chunk_count(), 1u);
}

// The position has a promoted pawn, pieces in both hands and White to move, so losing any of these
// in the conversion would show.
TEST(PositionSetUp, PositionStateRoundTrip) {
  const Position position = from_sfen("l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1");
  EXPECT_EQ(Position::from_position_state(position.to_position_state()), position);
  EXPECT_EQ(position.to_sfen(), "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1");
}

TEST(PositionSetUp, DeclarationPointsUnderTheNoneRule) {
  Position position;
  // The returned value and the stored points are separate: under the None rule the call gives 31,
  // yet both sides' points stay 0.
  EXPECT_EQ(position.update_declaration_points(), 31);
  EXPECT_EQ(position.declaration_points(BLACK), 0);
  EXPECT_EQ(position.declaration_points(WHITE), 0);
  EXPECT_EQ(debug_string(ImpasseRule::Point27Handicap), "Point27Handicap");
}

}  // namespace
}  // namespace tavlon
