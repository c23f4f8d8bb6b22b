#pragma once

// Small helpers for tests that set up positions from SFEN and play USI moves on them.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "board/position/handicap_preset.h"
#include "board/position/position.h"

namespace tavlon::test_positions {

inline const std::string START{START_SFEN};

// A USI move; text that is not one fails the test and gives MOVE_NONE.
inline Move usi(std::string_view text) {
  const auto move = Move::from_usi(text);
  if (!move) ADD_FAILURE() << "not a USI move: " << text;
  return move.value_or(MOVE_NONE);
}

// The position of an SFEN text; a parse failure fails the test and gives the start position.
inline Position position_of(std::string_view sfen) {
  auto position = Position::from_sfen(sfen);
  if (!position) ADD_FAILURE() << sfen << ": " << to_string(position.error());
  return position ? *std::move(position) : Position{};
}

// Widens a USI move on the position and checks that it is legal there.
inline Move32 legal_move(const Position& position, std::string_view text) {
  const Move32 move = position.move32_from_move(Move::from_usi(text).value_or(MOVE_NONE));
  EXPECT_TRUE(position.is_legal_move32(move)) << text << " on " << position.to_sfen();
  return move;
}

}  // namespace tavlon::test_positions
