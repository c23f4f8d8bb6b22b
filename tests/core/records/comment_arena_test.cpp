#include "records/comment_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tavlon {
namespace {

// Pieces of every size, small ones across block ends and long ones in blocks of their own, each
// aligned and each keeping its bytes while the others are written.
TEST(CommentArena, PiecesAreAlignedAndKeepTheirBytes) {
  CommentArena arena;
  std::vector<std::pair<char*, std::string>> pieces;
  for (std::size_t i = 0; i < 600; ++i) {
    const std::size_t size = i % 50 == 49 ? 9000 + i : i % 97;
    auto* piece = static_cast<char*>(arena.allocate(size));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(piece) % CommentArena::ALIGNMENT, 0u) << i;
    std::string bytes(size, static_cast<char>('a' + i % 26));
    std::memcpy(piece, bytes.data(), size);
    pieces.emplace_back(piece, std::move(bytes));
  }
  for (const auto& [piece, bytes] : pieces) ASSERT_EQ(std::string(piece, bytes.size()), bytes);
}

TEST(CommentArena, CopiesStartEmptyAndMovesLeaveTheSourceEmpty) {
  CommentArena arena;
  auto* first = static_cast<char*>(arena.allocate(16));
  std::memcpy(first, "kept by the move", 16);
  CommentArena copy = arena;
  EXPECT_NE(copy.allocate(16), nullptr);
  CommentArena moved = std::move(arena);
  EXPECT_EQ(std::string(first, 16), "kept by the move");
  // The source allocates from blocks of its own again, never from the ones it gave away.
  auto* after = static_cast<char*>(arena.allocate(16));
  std::memcpy(after, "the source's own", 16);
  EXPECT_EQ(std::string(first, 16), "kept by the move");
  copy = moved;
  EXPECT_EQ(std::string(first, 16), "kept by the move");
}

}  // namespace
}  // namespace tavlon
