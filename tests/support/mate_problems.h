#pragma once

// The positions the mate searches are tested on, and what a mating line must be.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/movegen/legal.h"
#include "board/position/position.h"
#include "support/brute_force_mate.h"
#include "support/positions.h"
#include "support/random_games.h"

namespace tavlon::mate_problems {

// The line alternates checks and replies, each legal, and ends with the defender mated.
inline ::testing::AssertionResult mating_line(Position position, const std::vector<Move32>& line) {
  if (line.size() % 2 == 0) return ::testing::AssertionFailure() << "even length " << line.size();
  const Color attacker = position.side_to_move();
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (!position.is_legal_move32(line[i])) {
      return ::testing::AssertionFailure() << "illegal move " << i << " " << line[i].move().to_usi();
    }
    position.do_move(line[i]);
    if (position.side_to_move() != attacker && !position.in_check()) {
      return ::testing::AssertionFailure() << "move " << i << " gives no check";
    }
  }
  if (!is_mated(position)) return ::testing::AssertionFailure() << "line ends without mate";
  const Move32 last = line.back();
  if (last.is_drop() && last.dropped_piece() == PAWN) return ::testing::AssertionFailure() << "pawn-drop mate";
  return ::testing::AssertionSuccess();
}

// The fewest plies (odd, at most max) in which the brute force mates, or 0.
inline int brute_force_length(Position position, int max) {
  brute_force::MateOracle oracle(position);
  for (int plies = 1; plies <= max; plies += 2) {
    if (oracle.attacker_mates(plies)) return plies;
  }
  return 0;
}

struct Problem {
  std::string sfen;
  int length;
  std::string solution;
};

inline std::vector<Problem> tsume_problems() {
  std::ifstream in(std::string(TAVLON_TEST_DATA_DIR) + "/tsume/tanuki.tsv");
  std::vector<Problem> problems;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Problem p;
    std::string length;
    std::getline(fields, p.sfen, '\t');
    std::getline(fields, length, '\t');
    std::getline(fields, p.solution);
    p.length = std::stoi(length);
    problems.push_back(p);
  }
  return problems;
}

// Positions along random games (their history included) and tsume problems with a defending
// gold added next to the king: mate_in and solve against the brute force, up to 5 plies.
inline std::vector<Position> oracle_positions() {
  std::vector<Position> positions;
  std::mt19937_64 rng(20261216);
  for (int game = 0; game < 20; ++game) {
    Position position;
    const test::RandomGame random = test::random_game(rng, 160);
    for (std::size_t ply = 0; ply < random.moves.size(); ++ply) {
      position.do_move(random.moves[ply]);
      if (ply >= 40 && ply % 6 == 0 && !is_mated(position)) positions.push_back(position);
    }
  }
  for (const Problem& p : tsume_problems()) {
    if (p.length > 5) continue;
    const Position problem = test_positions::position_of(p.sfen);
    positions.push_back(problem);
    const Square king = problem.king_square(WHITE);
    for (const Square near : {Square(king + 1), Square(king - 1)}) {
      if (near >= SQ_NB || problem.piece_on(near) != NO_PIECE || file_of(near) != file_of(king)) continue;
      PositionState state = problem.to_position_state();
      state.board[near] = W_GOLD;
      if (state.hands[WHITE].has(HAND_GOLD)) state.hands[WHITE].sub(HAND_GOLD);
      positions.push_back(Position::from_position_state(state));
      break;
    }
  }
  return positions;
}

}  // namespace tavlon::mate_problems
