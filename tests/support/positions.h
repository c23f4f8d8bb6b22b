#pragma once

// Small helpers for tests that set up positions from SFEN and play USI moves on them.

#include <gtest/gtest.h>

#include <string_view>

#include "board/position/position.h"

namespace tavlon::test_positions {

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
