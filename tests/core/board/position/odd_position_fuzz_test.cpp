// Positions the parser accepts but no game reaches (hands at their fields' maximum, extra or
// missing kings, the side not to move in check, pieces on dead squares), walked with random
// moves and undos: after every step the position must answer as the same position set up
// afresh, and the move lists must agree with the legality test.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "board/movegen/legal.h"
#include "board/movegen/pseudo_legal.h"
#include "board/position/handicap_preset.h"
#include "mate/mate_in_one.h"
#include "support/brute_force_perft.h"
#include "support/fuzz_settings.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

constexpr std::array<std::string_view, 4> BASES{
    START_SFEN,
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
    "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124",
    "4k4/9/9/9/9/9/9/9/4K4 b - 1",
};

// Hands with a field at its maximum, so that a capture of that kind is refused.
constexpr std::array<std::string_view, 7> HANDS{"3R", "31p", "7S7g", "3B3b", "7L7N", "2P", "-"};
constexpr std::array<Piece, 12> EDIT_PIECES{B_KING, W_KING, B_ROOK, W_ROOK, B_BISHOP, W_HORSE,
                                            B_PAWN, W_PAWN, B_LANCE, W_KNIGHT, B_GOLD, W_SILVER};

// A base position with a few squares changed, a random side to move and a random hand.
Position odd_position(std::mt19937_64& rng) {
  PositionState state = Position::from_sfen(BASES[rng() % BASES.size()])->to_position_state();
  for (uint64_t edits = 1 + rng() % 5; edits > 0; --edits) {
    state.board[rng() % SQ_NB] = rng() % 3 == 0 ? NO_PIECE : EDIT_PIECES[rng() % EDIT_PIECES.size()];
  }
  state.side_to_move = Color(rng() % 2);
  const std::string hand_sfen = format_text("4k4/9/9/9/9/9/9/9/4K4 b {} 1", HANDS[rng() % HANDS.size()]);
  state.hands[BLACK] = Position::from_sfen(hand_sfen)->hand(BLACK);
  state.hands[WHITE] = Position::from_sfen(hand_sfen)->hand(WHITE);
  return Position::from_position_state(state);
}

std::vector<uint16_t> sorted_moves(const MoveList& list) {
  std::vector<uint16_t> raw;
  for (const Move move : list) raw.push_back(move.raw());
  std::ranges::sort(raw);
  return raw;
}

std::vector<uint16_t> raw_moves(const MoveList& list) {
  std::vector<uint16_t> raw;
  for (const Move move : list) raw.push_back(move.raw());
  return raw;
}

// Every answer the binding reads must be that of the same position set up afresh, and the legal
// list must be exactly what the legality test accepts.
void expect_consistent(const Position& position) {
  const Position fresh = Position::from_position_state(position.to_position_state());
  const std::string sfen = position.to_sfen();
  SCOPED_TRACE(sfen);
  ASSERT_EQ(sfen, fresh.to_sfen());
  ASSERT_EQ(position.key(), fresh.key());
  ASSERT_EQ(brute_force::incremental_mismatch(position), "");

  const MoveList legal = generate_all_legal_moves(position);
  ASSERT_EQ(raw_moves(legal), raw_moves(generate_all_legal_moves(fresh)));
  MoveList pseudo;
  MoveList fresh_pseudo;
  generate_pseudo_legal_moves(position, pseudo);
  generate_pseudo_legal_moves(fresh, fresh_pseudo);
  ASSERT_EQ(raw_moves(pseudo), raw_moves(fresh_pseudo));

  std::vector<uint16_t> accepted;
  brute_force::for_each_legal_move(position, [&](Move32 move) { accepted.push_back(move.move().raw()); });
  std::ranges::sort(accepted);
  ASSERT_EQ(sorted_moves(legal), accepted);
  ASSERT_EQ(is_mated(position), legal.empty());

  // A mate in one, when one is found, is legal and leaves the opponent checked without a reply.
  if (const auto mate = solve_mate_in_one(position)) {
    ASSERT_TRUE(position.is_legal_move32(*mate));
    Position after = position;
    after.do_move(*mate);
    EXPECT_TRUE(after.in_check() && is_mated(after)) << mate->move().to_usi();
  }
}

TEST(OddPositionFuzz, RandomMovesAndUndosKeepEveryAnswerFresh) {
  const uint64_t seed = fuzz::seed(20261214);
  const uint64_t rounds = fuzz::iterations(150);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (uint64_t round = 0; round < rounds; ++round) {
    Position position = odd_position(rng);
    expect_consistent(position);
    if (HasFatalFailure()) return;
    for (int step = 0; step < 8; ++step) {
      const MoveList legal = generate_all_legal_moves(position);
      if (!legal.empty() && rng() % 4 != 0) {
        const Position before = position;
        const Move32 move = position.move32_from_move(legal[rng() % legal.size()]);
        position.do_move(move);
        expect_consistent(position);
        ASSERT_TRUE(position.undo_move().has_value());
        ASSERT_EQ(position, before) << move.move().to_usi();
        position.do_move(move);
      } else if (!position.undo_move().has_value()) {
        break;
      } else {
        expect_consistent(position);
      }
      if (HasFatalFailure()) return;
    }
  }
}

// The faults found first, each as it was reported.
TEST(OddPositions, CaptureIntoAFullHandFieldIsRefusedEverywhere) {
  for (const auto& [sfen, usi] : std::to_array<std::pair<std::string_view, std::string_view>>({
           {"4k4/9/9/9/9/9/9/4r4/4K4 b 3R 1", "5i5h"},
           {"4k4/9/9/9/9/9/9/4p4/4K4 b 31P 1", "5i5h"},
           {"4k4/9/9/9/9/9/9/4s4/4K4 b 7S 1", "5i5h"},
           {"4k4/9/9/9/9/9/9/4+r4/4K4 b 3R 1", "5i5h"},
       })) {
    const Position position = *Position::from_sfen(sfen);
    const Move32 move = position.move32_from_move(*Move::from_usi(usi));
    EXPECT_FALSE(position.is_legal_move32(move)) << sfen;
    const MoveList legal = generate_all_legal_moves(position);
    EXPECT_EQ(std::ranges::find(legal, move.move()), legal.end()) << sfen;
    expect_consistent(position);
  }
}

TEST(OddPositions, PawnDropMateWhenNoPieceCanHoldThePawn) {
  // White holds 31 pawns, so neither its king nor its golds may take the undefended pawn, and
  // the king has no other square: the drop mates.
  const Position position = *Position::from_sfen("3gkg3/3s1s3/9/9/9/9/9/9/4K4 b P31p 1");
  EXPECT_FALSE(position.is_legal_move32(position.move32_from_move(*Move::from_usi("P*5b"))));
  expect_consistent(position);
}

TEST(OddPositions, MoveFromSetUpWithTheWaitingSideInCheck) {
  Position position = *Position::from_sfen("4k3R/9/9/9/9/9/9/9/4K4 b - 1");
  EXPECT_TRUE(position.state().waiting_side_in_check);
  position.do_move(position.move32_from_move(*Move::from_usi("5i5h")));
  EXPECT_TRUE(position.in_check());
  expect_consistent(position);
}

TEST(OddPositions, TwoKingsOfOneColour) {
  const Position position = *Position::from_sfen("k8/9/9/9/4k4/9/4R4/9/4K4 w - 1");
  const MoveList legal = generate_all_legal_moves(position);
  for (const std::string_view usi : {"5e5d", "5e5f"}) {
    EXPECT_EQ(std::ranges::find(legal, *Move::from_usi(usi)), legal.end()) << usi;
  }
  expect_consistent(position);
}

TEST(OddPositions, DoMoveCompletesAMissingPieceFieldButRecordsTheValueGiven) {
  Position position = *Position::from_sfen("4k4/9/9/9/9/9/9/9/4K4 b G 1");
  const Move32 given(*Move::from_usi("G*5b"), NO_PIECE);
  position.do_move(given);
  EXPECT_TRUE(position.in_check());
  EXPECT_EQ(position.last_move(), given);
  expect_consistent(position);
}

}  // namespace
}  // namespace tavlon
