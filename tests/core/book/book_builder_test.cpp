/*
 * These tests turn game records into an opening book and check which moves end up under which
 * position. A record tree is built with chain, handed to extend_from_game_record together with a
 * fallback score and depth, and the builder then yields a MemoryBook through into_memory. Expected
 * positions are named by replaying moves in key_after, so the lookup does not depend on the
 * builder's own walk. Entries are compared as "move score depth" texts, in stored order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/book_builder.h"
#include "records/record.h"
#include "support/positions.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

using test_positions::usi;
using test_positions::position_of;

// The key of the position after the USI moves from the SFEN (the start when empty).
BookKey key_after(std::vector<std::string_view> moves, std::string_view sfen = "") {
  // An empty SFEN stands for the start position. The moves are not checked for legality here, so
  // callers have to pass playable lines.
  Position position = sfen.empty() ? Position() : position_of(sfen);
  for (const std::string_view text : moves) position.do_move(position.move32_from_move(usi(text)));
  return book_key(position);
}

// Adds the moves as a chain under `parent`; the id of the last node.
RecordNodeId chain(Record& record, RecordNodeId parent, std::vector<std::string_view> moves,
                   NodeAnnotation annotation = {}) {
  // Each new node becomes the parent of the next and gets its own copy of the annotation. The
  // record accepts moves that are illegal in the position, which the test of a broken line relies
  // on; with no moves the given parent is returned.
  for (const std::string_view text : moves) parent = *record.add_child(parent, usi(text), NodeAnnotation(annotation));
  return parent;
}

std::vector<std::string> moves_under(const MemoryBook& book, BookKey key) {
  std::vector<std::string> texts;
  // A position without an entry yields a null pointer, which becomes an empty list here.
  if (const std::vector<BookMove>* moves = book.find(key)) {
    for (const BookMove& move : *moves) texts.push_back(format_text("{} {} {}", move.move.to_usi(), move.score, move.depth));
  }
  return texts;
}

TEST(BookBuilderWalk, VariationsTranspositionsAndTerminals) {
  Record record = *Record::create(std::nullopt);
  const RecordNodeId third = chain(record, ROOT_RECORD_NODE, {"7g7f", "3c3d", "2g2f"});
  chain(record, third, {"8c8d"});
  ASSERT_TRUE(record.set_main_terminal(SpecialMove{}, {}).has_value());
  // A variation after ply 3, and a line that transposes into the main line's position after 2g2f.
  chain(record, third, {"4c4d"});
  // Both move orders reach the same position after three plies, so 5c5d must be filed beside 8c8d
  // and 4c4d.
  chain(record, ROOT_RECORD_NODE, {"2g2f", "3c3d", "7g7f", "5c5d"});
  BookBuilder builder;
  ASSERT_TRUE(builder.extend_from_game_record(record, 7, 3).has_value());
  const MemoryBook book = builder.into_memory();
  EXPECT_EQ(moves_under(book, key_after({})), (std::vector<std::string>{"7g7f 7 3", "2g2f 7 3"}));
  EXPECT_EQ(moves_under(book, key_after({"7g7f", "3c3d", "2g2f"})),
            (std::vector<std::string>{"8c8d 7 3", "4c4d 7 3", "5c5d 7 3"}));
  // Six positions have a continuation: the start, the two after one ply, the two after two plies,
  // and the shared one after three. Leaves and the terminal add no entry.
  EXPECT_EQ(book.size(), 6u);
}

TEST(BookBuilderWalk, EngineEvalAndDepthFallBackIndependently) {
  Record record = *Record::create(std::nullopt);
  EngineInfo depth_info;
  depth_info.depth = 12;
  NodeAnnotation depth_only;
  depth_only.set_engine_info(depth_info);
  EngineInfo full_info;
  full_info.depth = 5;
  // The score is limited to the 16-bit maximum, so 40000 is stored as 32767.
  full_info.eval = EngineEval::from_score(40000);
  NodeAnnotation both;
  both.set_engine_info(full_info);
  const RecordNodeId first = chain(record, ROOT_RECORD_NODE, {"7g7f"}, depth_only);
  chain(record, first, {"3c3d"}, both);
  BookBuilder builder;
  // The first node has a depth but no evaluation, so it takes -9 from the arguments and keeps its
  // own 12. The second has both and uses neither fallback.
  ASSERT_TRUE(builder.extend_from_game_record(record, -9, 1).has_value());
  const MemoryBook book = builder.into_memory();
  EXPECT_EQ(moves_under(book, key_after({})), std::vector<std::string>{"7g7f -9 12"});
  EXPECT_EQ(moves_under(book, key_after({"7g7f"})), std::vector<std::string>{"3c3d 32767 5"});
}

TEST(BookBuilderWalk, InitialPositionWithWhiteToMove) {
  const std::string sfen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2";
  Record record = *Record::create(sfen);
  // White moves first here, so a walk that assumed the normal start position would file 3c3d under
  // another key or find it illegal.
  chain(record, ROOT_RECORD_NODE, {"3c3d"});
  BookBuilder builder;
  ASSERT_TRUE(builder.extend_from_game_record(record, 0, 0).has_value());
  EXPECT_EQ(moves_under(builder.into_memory(), key_after({}, sfen)), std::vector<std::string>{"3c3d 0 0"});
}

TEST(BookBuilderWalk, AnIllegalMoveStopsTheWalkAndKeepsWhatCameBefore) {
  // The third move is not legal: 7g is empty after 7g7f.
  Record broken = *Record::create(std::nullopt);
  chain(broken, ROOT_RECORD_NODE, {"7g7f", "3c3d", "7g7f"});
  BookBuilder builder;
  const BookResult<void> walked = builder.extend_from_game_record(broken, 0, 0);
  ASSERT_FALSE(walked.has_value());
  // The first two moves are nodes 1 and 2, so the failing one is node 3 at ply 3.
  EXPECT_EQ(walked.error().message(), "invalid data: traversal failed: illegal move at node 3 (ply 3)");
  const MemoryBook book = builder.into_memory();
  // A failed walk does not roll back: the entries for the start position and for the position
  // after 7g7f stay in the builder.
  EXPECT_EQ(book.size(), 2u);
  EXPECT_EQ(moves_under(book, key_after({"7g7f"})), std::vector<std::string>{"3c3d 0 0"});
}

TEST(BookBuilderWalk, RootOnlyRecordsAddNothing) {
  BookBuilder builder;
  EXPECT_TRUE(builder.extend_from_game_record(*Record::create(std::nullopt), 0, 0).has_value());
  EXPECT_EQ(builder.into_memory().size(), 0u);
}

// A long line is walked on an explicit stack, not the call stack.
TEST(BookBuilderWalk, LongLinesNeedNoRecursion) {
  Record record = *Record::create(std::nullopt);
  RecordNodeId node = ROOT_RECORD_NODE;
  // Both kings step forward and back, so each round of four plies returns to the start position.
  // The line is 20000 plies deep yet visits four distinct positions.
  for (int round = 0; round < 5000; ++round) node = chain(record, node, {"5i5h", "5a5b", "5h5i", "5b5a"});
  BookBuilder builder;
  ASSERT_TRUE(builder.extend_from_game_record(record, 0, 0).has_value());
  const MemoryBook book = builder.into_memory();
  EXPECT_EQ(book.size(), 4u);
  // Repeated moves are not merged: 5i5h is stored once for each of the 5000 rounds.
  EXPECT_EQ(book.find(key_after({}))->size(), 5000u);
}

}  // namespace
}  // namespace tavlon
