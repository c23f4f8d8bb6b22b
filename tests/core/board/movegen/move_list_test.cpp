#include "board/movegen/move_list.h"

#include <gtest/gtest.h>

namespace tavlon {
namespace {

TEST(MoveListTest, SwapRemoveMovesTheLastEntryIntoTheSlot) {
  MoveList list;
  for (int raw = 100; raw < 104; ++raw) list.push_back(Move(static_cast<uint16_t>(raw)));
  list.swap_remove(1);
  MoveList copy = list;
  ASSERT_EQ(copy.size(), 3u);
  EXPECT_EQ(copy[0], Move(100));
  EXPECT_EQ(copy[1], Move(103));
  EXPECT_EQ(copy[2], Move(102));
}

}  // namespace
}  // namespace tavlon
