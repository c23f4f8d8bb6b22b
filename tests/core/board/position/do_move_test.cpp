#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/brute_force_perft.h"
#include "support/positions.h"
#include "board/position/handicap_preset.h"
#include "board/zobrist.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

using test_positions::position_of;
using test_positions::legal_move;

void play(Position& position, const std::string& text) { position.do_move(legal_move(position, text)); }

TEST(DoMove, KeysChangeByTheMovedPieceAndTheSide) {
  Position position;
  const uint64_t root_key = position.board_key();
  play(position, "7g7f");
  EXPECT_EQ(position.board_key(), root_key ^ ZOBRIST_PSQ[B_PAWN][SQ_7G] ^ ZOBRIST_PSQ[B_PAWN][SQ_7F] ^ ZOBRIST_SIDE);
  EXPECT_EQ(position.state().board_key, position.board_key());
  play(position, "3c3d");
  EXPECT_EQ(position.game_ply(), 3);
  EXPECT_EQ(position.state().plies_from_root, 2);
  EXPECT_EQ(position.state().repetition_state, RepetitionState::None);
  EXPECT_EQ(position.to_sfen(), "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3");
  EXPECT_EQ(position.last_move().move(), Move::from_usi("3c3d"));
}

TEST(DoMove, CapturingADragonPutsARookInHand) {
  Position position = position_of("4k4/9/9/9/4+r4/4G4/9/9/4K4 b R 1");
  const Position before = position;
  const MoveDelta delta = position.do_move_with_delta(legal_move(position, "5f5e"), false);
  EXPECT_EQ(position.state().material_value - before.state().material_value, 1395 + 990);
  EXPECT_EQ(position.hand_key() - before.hand_key(), ZOBRIST_HAND[BLACK][ROOK]);
  EXPECT_EQ(position.hand(BLACK).count(HAND_ROOK), 2u);
  EXPECT_EQ(position.captured_piece(), W_DRAGON);
  EXPECT_EQ(delta.kind, MoveDelta::Kind::Board);
  EXPECT_EQ(delta.color, BLACK);
  EXPECT_EQ(delta.from, SQ_5F);
  EXPECT_EQ(delta.to, SQ_5E);
  EXPECT_EQ(delta.moved_piece_before, B_GOLD);
  EXPECT_EQ(delta.moved_piece_after, B_GOLD);
  ASSERT_TRUE(delta.captured.has_value());
  EXPECT_EQ(delta.captured->piece, W_DRAGON);
  EXPECT_EQ(delta.captured->hand_count_before, 1u);
  ASSERT_TRUE(position.undo_move().has_value());
  EXPECT_EQ(position, before);
  EXPECT_EQ(position.piece_on(SQ_5E), W_DRAGON);
}

TEST(DoMove, DroppingTheLastPawnAndPromoting) {
  Position position = position_of("4k4/9/9/9/9/9/9/2P6/4K4 b P 1");
  const MoveDelta drop = position.do_move_with_delta(legal_move(position, "P*5e"), false);
  EXPECT_EQ(drop.kind, MoveDelta::Kind::Drop);
  EXPECT_EQ(drop.piece_type, PAWN);
  EXPECT_EQ(drop.to, SQ_5E);
  EXPECT_EQ(drop.hand_count_before, 1u);
  EXPECT_FALSE(drop.captured.has_value());
  EXPECT_EQ(position.hand(BLACK).count(HAND_PAWN), 0u);
  EXPECT_EQ(position.piece_on(SQ_5E), B_PAWN);

  Position promotion = position_of("4k4/9/9/6P2/9/9/9/9/4K4 b - 1");
  const Position before = promotion;
  const MoveDelta delta = promotion.do_move_with_delta(legal_move(promotion, "3d3c+"), false);
  EXPECT_EQ(delta.moved_piece_before, B_PAWN);
  EXPECT_EQ(delta.moved_piece_after, B_PRO_PAWN);
  EXPECT_EQ(promotion.state().material_value - before.state().material_value, 540 - 90);
  ASSERT_TRUE(promotion.undo_move().has_value());
  EXPECT_EQ(promotion.piece_on(SQ_3D), B_PAWN);
  EXPECT_EQ(promotion, before);
}

TEST(DoMove, CheckersPinsAndCheckSquaresOfTheNewPly) {
  // The silver uncovers the rook on 5i: a discovered check with the silver not attacking.
  Position position = position_of("4k4/9/9/9/4S4/9/9/9/K3R4 b - 1");
  play(position, "5e4d");
  EXPECT_EQ(position.checkers(), square_bb(SQ_5I));
  EXPECT_EQ(position.state().continuous_checks[BLACK], 2);
  EXPECT_EQ(position.state().continuous_checks[WHITE], 0);
  EXPECT_TRUE(brute_force::incremental_mismatch(position).empty());
}

TEST(UndoMove, AtTheRootFailsAndChangesNothing) {
  Position position;
  const Position before = position;
  const auto result = position.undo_move();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), UndoError::StackUnderflow);
  EXPECT_EQ(position, before);
}

TEST(StateStack, GrowsInBlocksThatNeverMove) {
  Position position;
  const StateInfo* root = &position.state();
  // 2h3h / 8b7b / 3h2h / 7b8b repeated: 130 plies need three blocks.
  const std::vector<std::string> cycle{"2h3h", "8b7b", "3h2h", "7b8b"};
  for (int ply = 0; ply < 130; ++ply) play(position, cycle[ply % 4]);
  EXPECT_EQ(position.state_index(), 130u);
  EXPECT_EQ(position.states().chunk_count(), 3u);
  EXPECT_EQ(&position.states().at(0), root);
  for (int ply = 0; ply < 130; ++ply) ASSERT_TRUE(position.undo_move().has_value());
  EXPECT_EQ(position, Position{});
  // Taking moves back keeps the blocks; a new set-up frees all but the first.
  EXPECT_EQ(position.states().chunk_count(), 3u);
  position.set_startpos();
  EXPECT_EQ(position.states().chunk_count(), 1u);
}

TEST(PositionCopy, CopiesTheWholeStateStack) {
  Position position;
  play(position, "7g7f");
  Position copy = position;
  EXPECT_EQ(copy, position);
  EXPECT_NE(&copy.state(), &position.state());
  ASSERT_TRUE(copy.undo_move().has_value());
  EXPECT_EQ(copy, Position{});
  EXPECT_EQ(position.state_index(), 1u);
}

struct DoMoveWalkCase {
  std::string sfen;
  int depth;
  uint64_t nodes;
  friend void PrintTo(const DoMoveWalkCase& c, std::ostream* os) { *os << c.sfen; }
};

class UnusualPositions : public testing::TestWithParam<DoMoveWalkCase> {};

// Positions the rules allow as input though no game reaches them: two kings of one colour, no
// kings at all, a pawn on a dead square. Every move must still keep the incremental state equal
// to a rebuild and every undo must restore the position.
TEST_P(UnusualPositions, KeepIncrementalStateAndUndoExact) {
  Position position = position_of(GetParam().sfen);
  brute_force::Walk walk;
  walk.verify = true;
  EXPECT_EQ(brute_force::perft(position, GetParam().depth, walk), GetParam().nodes);
  EXPECT_EQ(walk.mismatches, 0u) << walk.first_mismatch;
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusualPositions,
                         testing::Values(DoMoveWalkCase{"k8/9/9/9/9/9/9/9/K7K b G 1", 3, 4009},
                                         DoMoveWalkCase{"9/9/9/4p4/9/4P4/9/9/9 b Pp 1", 3, 13407},
                                         DoMoveWalkCase{"P3k4/9/9/9/9/9/9/9/4K4 b - 1", 3, 170}));

// Raw parts may hold bytes no parser gives: 16 (colour bit without a type) is on the board but
// in no bitboard, 15 and 31 (the gold-like type) are pieces that never move.
TEST(DoMove, OddPieceBytesFromRawPartsStayConsistent) {
  PositionState state = test_positions::position_of("4k4/9/9/9/9/9/9/9/4K4 b G 1").to_position_state();
  state.board[SQ_5H] = Piece(16);
  state.board[SQ_4H] = Piece(15);
  state.board[SQ_6B] = Piece(31);
  Position position = Position::from_position_state(state);
  EXPECT_TRUE(position.pieces(NO_PIECE_TYPE).empty());
  EXPECT_FALSE(position.occupied().test(SQ_5H));
  EXPECT_EQ(position.pieces(GOLD_LIKE).popcount(), 2);
  brute_force::Walk walk;
  walk.verify = true;
  EXPECT_EQ(brute_force::perft(position, 3, walk), 3877u);
  EXPECT_EQ(walk.mismatches, 0u) << walk.first_mismatch;
}

// With the side not to move in check, its king can be captured. Checkers follow the moves that
// give check, so a check left standing from the input is not reported; everything else must
// match a rebuild, and every undo must be exact, king captures included.
TEST(DoMove, SideNotToMoveInCheckKeepsEveryMoveExact) {
  Position position = position_of("4k3R/9/9/9/9/9/9/9/4K4 b - 1");
  int king_captures = 0;
  brute_force::for_each_legal_move(position, [&](Move32 move) {
    const Position saved = position;
    position.do_move(move);
    king_captures += position.captured_piece() == W_KING;
    const std::string what = brute_force::incremental_mismatch(position);
    EXPECT_TRUE(what.empty() || what == "checkers") << what << " after " << move.move().to_usi();
    brute_force::for_each_legal_move(position, [&](Move32 reply) {
      const Position before_reply = position;
      position.do_move(reply);
      ASSERT_TRUE(position.undo_move().has_value());
      EXPECT_EQ(position, before_reply) << reply.move().to_usi();
    });
    ASSERT_TRUE(position.undo_move().has_value());
    EXPECT_EQ(position, saved) << move.move().to_usi();
  });
  EXPECT_EQ(king_captures, 2);  // 1a5a and 1a5a+
}

TEST(DoMove, KingCaptureLeavesNoKingSquareAndUndoesExactly) {
  Position position = position_of("4k3R/9/9/9/9/9/9/9/4K4 b - 1");
  const Position before = position;
  const MoveDelta delta = position.do_move_with_delta(legal_move(position, "1a5a"), false);
  EXPECT_EQ(position.king_square(WHITE), SQ_NONE);
  EXPECT_EQ(position.hand(BLACK), Hand{});
  ASSERT_TRUE(delta.captured.has_value());
  EXPECT_EQ(delta.captured->piece, W_KING);
  EXPECT_EQ(delta.captured->hand_count_before, 0u);
  EXPECT_TRUE(position.checkers().empty());
  EXPECT_TRUE(brute_force::incremental_mismatch(position).empty());
  ASSERT_TRUE(position.undo_move().has_value());
  EXPECT_EQ(position, before);
  EXPECT_EQ(position.king_square(WHITE), SQ_5A);
}

// A record's pins and check squares are computed on first use. Whether a record has computed
// them, when, and on which copy of the position must never show: every reader sees the sets of
// the same position set up afresh, and equality does not depend on what was asked.

// The groups a reader can ask for first, one bit each: Black's pins, White's pins, the check
// squares.
constexpr unsigned ALL_GROUPS = 7;

void ask_for_sets(const Position& position, unsigned groups) {
  if ((groups & 1) != 0) (void)position.pinners(BLACK);
  if ((groups & 2) != 0) (void)position.blockers_for_king(WHITE);
  if ((groups & 4) != 0) (void)position.check_squares(GOLD);
}

// The first set that differs from the same position set up afresh, or an empty text.
std::string sets_mismatch(const Position& position) {
  const Position fresh = Position::from_position_state(position.to_position_state());
  for (const Color c : {BLACK, WHITE}) {
    if (position.pinners(c) != fresh.pinners(c)) return format_text("pinners {:?}", c);
    if (position.blockers_for_king(c) != fresh.blockers_for_king(c)) return format_text("blockers {:?}", c);
  }
  for (uint8_t type = 0; type < PIECE_TYPE_NB; ++type) {
    if (position.check_squares(PieceType(type)) != fresh.check_squares(PieceType(type))) {
      return format_text("check squares of type {}", type);
    }
  }
  return {};
}

// Listed on a copy: the legality test asks for the mover's pins, which must stay unasked here.
std::vector<Move32> legal_moves_unasked(const Position& position) {
  const Position scratch = position;
  std::vector<Move32> moves;
  brute_force::for_each_legal_move(scratch, [&](Move32 move) { moves.push_back(move); });
  return moves;
}

constexpr std::array<std::string_view, 7> LAZY_STATE_SFENS{
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
    // A silver pinned on the king's file, a bishop that can uncover a check.
    "4k4/4r4/9/9/4S4/9/2B6/9/4K4 b GLlp 1",
    // Two Black kings.
    "k8/9/9/9/9/9/9/9/K7K b G 1",
    // The side not to move in check: its king can be captured.
    "4k3R/9/9/9/9/9/9/9/4K4 b - 1",
    // No kings at all.
    "9/9/9/4p4/9/4P4/9/9/9 b Pp 1",
    // A lance and a rook behind one another on a king's file.
    "3gk4/9/4P4/9/4R4/9/4L4/9/4K4 w Pg 1",
};

class LazyState : public testing::TestWithParam<std::string_view> {};

// Random walks in which each ply asks for a random choice of groups (often none) before and
// after its move: a copy made before the move, the position after it, and the position taken
// back on another copy all read the sets of a rebuild, and the taken-back copy equals the one
// made before the move whatever either had computed.
TEST_P(LazyState, CopiesAndUndosReadTheSetsOfARebuild) {
  std::mt19937_64 rng(40);
  for (int walk = 0; walk < 12; ++walk) {
    Position position = position_of(GetParam());
    for (int ply = 0; ply < 10; ++ply) {
      const std::vector<Move32> moves = legal_moves_unasked(position);
      if (moves.empty()) break;
      const Move32 move = moves[rng() % moves.size()];
      SCOPED_TRACE(position.to_sfen() + " " + move.move().to_usi());
      ask_for_sets(position, rng() % 8);
      const Position before = position;
      position.do_move(move);
      ask_for_sets(position, rng() % 8);
      Position back = position;
      ASSERT_TRUE(back.undo_move().has_value());
      ask_for_sets(back, rng() % 8);
      EXPECT_EQ(back, before);
      EXPECT_EQ(sets_mismatch(back), "");
      EXPECT_EQ(sets_mismatch(before), "");
      EXPECT_EQ(sets_mismatch(position), "");
    }
  }
}

// Two positions through the same moves, one asked for every set at every ply and one never
// asked, are equal, and so are their state stacks; a different last move still tells them apart.
TEST_P(LazyState, EqualityDoesNotDependOnWhatWasAsked) {
  std::mt19937_64 rng(41);
  Position asked = position_of(GetParam());
  Position unasked = asked;
  for (int ply = 0; ply < 8; ++ply) {
    const std::vector<Move32> moves = legal_moves_unasked(unasked);
    if (moves.empty()) break;
    const Move32 move = moves[rng() % moves.size()];
    ask_for_sets(asked, ALL_GROUPS);
    asked.do_move(move);
    unasked.do_move(move);
    ask_for_sets(asked, ALL_GROUPS);
    EXPECT_EQ(asked, unasked);
    EXPECT_TRUE(asked.states() == unasked.states());
    EXPECT_TRUE(unasked.states() == asked.states());
  }
  Position other = unasked;
  if (!other.undo_move().has_value()) return;
  const std::vector<Move32> moves = legal_moves_unasked(other);
  const Move32 last = unasked.last_move();
  for (const Move32 move : moves) {
    if (move == last) continue;
    Position changed = other;
    changed.do_move(move);
    EXPECT_NE(changed, unasked) << move.move().to_usi();
    EXPECT_FALSE(changed.states() == unasked.states()) << move.move().to_usi();
  }
}

// A search's move, two plies deep from each position: the board, the keys, the hands, the
// checkers and the flags a search reads match the full move's, and its undo is exact.
TEST_P(LazyState, SearchMoveAgreesWithTheFullMoveAndUndoesExactly) {
  Position searched = position_of(GetParam());
  Position full = searched;
  const auto compare = [&](const std::string& line) {
    EXPECT_EQ(searched.to_sfen(), full.to_sfen()) << line;
    EXPECT_EQ(searched.key(), full.key()) << line;
    EXPECT_EQ(searched.board_key(), full.board_key()) << line;
    EXPECT_EQ(searched.hand_key(), full.hand_key()) << line;
    EXPECT_EQ(searched.checkers(), full.checkers()) << line;
    EXPECT_EQ(searched.is_irregular(), full.is_irregular()) << line;
    EXPECT_EQ(searched.state().continuous_checks, full.state().continuous_checks) << line;
    EXPECT_EQ(sets_mismatch(searched), "") << line;
  };
  for (const Move32 move : legal_moves_unasked(full)) {
    const Position before = full;
    searched.do_search_move(move);
    full.do_move(move);
    compare(move.move().to_usi());
    for (const Move32 reply : legal_moves_unasked(full)) {
      searched.do_search_move(reply);
      full.do_move(reply);
      compare(move.move().to_usi() + " " + reply.move().to_usi());
      ASSERT_TRUE(searched.undo_move().has_value());
      ASSERT_TRUE(full.undo_move().has_value());
    }
    ASSERT_TRUE(searched.undo_move().has_value());
    ASSERT_TRUE(full.undo_move().has_value());
    EXPECT_EQ(searched, before) << move.move().to_usi();
  }
}

INSTANTIATE_TEST_SUITE_P(Positions, LazyState, testing::ValuesIn(LAZY_STATE_SFENS));

// Past a block of 64 records: a copy made deep in a game takes every move back to the root,
// reading at each ply sets computed before the copy, after it, or not at all.
TEST(LazyState, ALongHistoryCopiedAndTakenBackReadsRebuiltSets) {
  std::mt19937_64 rng(42);
  Position position;
  const std::array<std::string_view, 4> shuffle{"2h3h", "8b7b", "3h2h", "7b8b"};
  std::vector<Position> seen;
  for (int ply = 0; ply < 70; ++ply) {
    ask_for_sets(position, rng() % 8);
    seen.push_back(position);
    position.do_move(legal_move(position, shuffle[ply % 4]));
  }
  Position copy = position;
  for (int ply = 69; ply >= 0; --ply) {
    ask_for_sets(copy, rng() % 8);
    ASSERT_TRUE(copy.undo_move().has_value());
    EXPECT_EQ(copy, seen[ply]) << ply;
    EXPECT_EQ(sets_mismatch(copy), "") << ply;
  }
  EXPECT_EQ(copy, Position{});
}

// The sets a record computed stay with it below the top: made again after the undo, the same
// move finds the sets of the ply it leaves already known and still right.
TEST(LazyState, SetsAskedBeforeAMoveServeAfterItIsTakenBack) {
  Position position = position_of(LAZY_STATE_SFENS[2]);
  ask_for_sets(position, ALL_GROUPS);
  const Bitboard pinned = position.blockers_for_king(BLACK);
  EXPECT_TRUE(pinned.test(SQ_5E));
  EXPECT_TRUE(position.pinners(BLACK).test(SQ_5B));
  position.do_move(legal_move(position, "7g6f"));
  EXPECT_TRUE(position.blockers_for_king(BLACK).test(SQ_5E));
  EXPECT_TRUE(position.pinners(BLACK).test(SQ_5B));
  ASSERT_TRUE(position.undo_move().has_value());
  EXPECT_EQ(position.blockers_for_king(BLACK), pinned);
  EXPECT_FALSE(position.is_legal_move32(position.move32_from_move(Move::from_usi("5e4d").value())));
  EXPECT_EQ(sets_mismatch(position), "");
}

}  // namespace
}  // namespace tavlon
