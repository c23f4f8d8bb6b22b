/*
 * These tests check that book_key_after predicts the key a position will have after a move,
 * without playing it. The reference is book_key on the position after do_move, compared over legal
 * moves from random games and on a hand-made capture of a promoted piece. Further tests cover what
 * the key leaves out, how the side to move enters it, and which raw move values are refused.
 */
#include <gtest/gtest.h>

#include <random>

#include "board/movegen/legal.h"
#include "book/book_key.h"
#include "board/zobrist.h"
#include "support/positions.h"

namespace tavlon {
namespace {

using test_positions::legal_move;
using test_positions::position_of;

// Positions of random games from the start position, one per ply, until 2000 are collected.
std::vector<Position> random_game_positions(std::size_t wanted) {
  // The fixed seed gives the same games on every run, so a failure can be repeated.
  std::mt19937_64 rng(7);
  std::vector<Position> positions;
  while (positions.size() < wanted) {
    Position position;
    for (int ply = 0; ply < 160 && positions.size() < wanted; ++ply) {
      const MoveList moves = generate_all_legal_moves(position);
      // A position without legal moves ends the game before it is stored; the outer loop then
      // starts a new one.
      if (moves.size() == 0) break;
      // The copy is taken before the move, so each stored position has at least one legal move.
      positions.push_back(position);
      position.do_move(position.move32_from_move(moves[rng() % moves.size()]));
    }
  }
  return positions;
}

TEST(BookKeyAfter, EqualsTheKeyOfThePositionAfterEveryLegalMove) {
  std::size_t checked = 0;
  std::size_t drops = 0;
  std::size_t promotions = 0;
  std::size_t captures = 0;
  for (Position& position : random_game_positions(2000)) {
    const BookKey before = book_key(position);
    const MoveList moves = generate_all_legal_moves(position);
    for (const Move move : moves) {
      // The prediction has to be made before do_move, as it starts from the position the move is
      // played in.
      const BookResult<BookKey> predicted = book_key_after(position, move);
      ASSERT_TRUE(predicted.has_value()) << move.to_usi();
      drops += move.is_drop();
      promotions += move.is_promotion();
      // A capture shows only before the move is played, while the target square still holds the
      // taken piece.
      captures += !move.is_drop() && position.piece_on(move.to()) != NO_PIECE;
      position.do_move(position.move32_from_move(move));
      ASSERT_EQ(predicted->value, book_key(position).value) << move.to_usi() << " after " << position.to_sfen();
      // Undoing brings back the position for the next move in the list; the check after the loop
      // confirms that the key has returned to its first value.
      ASSERT_TRUE(position.undo_move().has_value());
      ++checked;
    }
    EXPECT_EQ(book_key(position), before);
  }
  // These floors keep the test from passing on a sample that hardly contains drops, promotions or
  // captures, each of which changes the key in its own way.
  EXPECT_GT(checked, 50000u);
  EXPECT_GT(drops, 1000u);
  EXPECT_GT(promotions, 1000u);
  EXPECT_GT(captures, 1000u);
}

TEST(BookKeyAfter, CapturedDragonGoesToTheMoversHandAsARook) {
  Position position = position_of("4k4/9/9/9/4+r4/9/9/4R4/4K4 b - 1");
  const Move32 capture = legal_move(position, "5h5e");
  // The key must lose the dragon on 5e and gain an unpromoted rook in Black's hand, so both the
  // kind and the owner of the piece change.
  const BookResult<BookKey> predicted = book_key_after(position, capture.move());
  position.do_move(capture);
  EXPECT_EQ(predicted->value, book_key(position).value);
  EXPECT_EQ(position.hand(BLACK).count(HAND_ROOK), 1u);
}

TEST(BookKey, PlyPlaysNoPartAndTheSideToMoveChangesTheKeyBySideKey) {
  const BookKey early = book_key(position_of("4k4/9/9/9/9/9/9/9/4K4 b P 1"));
  const BookKey late = book_key(position_of("4k4/9/9/9/9/9/9/9/4K4 b P 99"));
  const BookKey white = book_key(position_of("4k4/9/9/9/9/9/9/9/4K4 w P 1"));
  EXPECT_EQ(early, late);
  // With board and hands equal, XOR cancels the shared parts and leaves the side key alone.
  EXPECT_EQ(early.value ^ white.value, ZOBRIST_SIDE);
}

// Values a Move built from a raw integer can hold that do not index the key tables.
TEST(BookKeyAfter, MovesOutsideTheKeyTablesAreRefused) {
  const Position black;
  const Position white = position_of("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1");
  struct Case {
    const Position* position;
    uint16_t raw;
    bool fits;
  };
  // The tables have 32 piece rows and 82 square columns, so the largest usable indexes are 31 and
  // 81. A raw move holds the destination in its low seven bits and the origin, or the dropped
  // piece, above them. For White the dropped piece is shifted by 16, so 15 gives row 31 and fits,
  // while 16 gives row 32 and does not. Fitting is about table bounds and not legality, as the
  // move from 81 to 81 shows.
  const Case cases[] = {
      {&black, static_cast<uint16_t>(81 << 7 | 81), true},           // no square to no square
      {&black, static_cast<uint16_t>(60 << 7 | 82), false},          // destination 82
      {&black, static_cast<uint16_t>(127 << 7 | 40), false},         // origin 127
      {&black, static_cast<uint16_t>(Move::DROP_FLAG | 31 << 7 | 40), true},   // Black piece 31
      {&black, static_cast<uint16_t>(Move::DROP_FLAG | 32 << 7 | 40), false},
      {&white, static_cast<uint16_t>(Move::DROP_FLAG | 15 << 7 | 40), true},   // White piece 31
      {&white, static_cast<uint16_t>(Move::DROP_FLAG | 16 << 7 | 40), false},  // White piece 32
  };
  for (const Case& c : cases) {
    const BookResult<BookKey> key = book_key_after(*c.position, Move(c.raw));
    EXPECT_EQ(key.has_value(), c.fits) << c.raw;
    if (!key) {
      EXPECT_EQ(key.error().kind(), BookError::Kind::InvalidData);
    }
  }
}

}  // namespace
}  // namespace tavlon
