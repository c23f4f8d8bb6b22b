/*
 * Tests the editor that keeps a cursor in a record tree together with the position at that cursor.
 * Moves are appended, undone and jumped between, and the position kept step by step is compared
 * with one replayed from the root. After a failure the cursor, the position and the node count
 * must be as they were. Later tests cover the bounded history, which keeps the state stack short
 * on long lines, and the limit of the game ply. Ids start at 1 for the root and follow the order
 * in which nodes are added.
 */
#include "records/record_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "board/position/handicap_preset.h"
#include "records/replay.h"
#include "support/brute_force_perft.h"
#include "support/positions.h"

namespace tavlon {
namespace {

using test_positions::usi;

RecordEditor editor_at_start() { return RecordEditor::from_record(*Record::create(std::nullopt)); }

// The position the editor must hold: a replay of the path from the root, as a fresh editor
// would make it.
Position replayed(const Record& record, RecordNodeId target) {
  // Following the parents collects the moves last first, so they are played in reverse below. A
  // terminal node has no move and is skipped, which gives it the position of its parent.
  std::vector<Move> moves;
  for (RecordNodeId id = target; id != NO_RECORD_NODE; id = record.node(id).parent) {
    if (const Move* move = record.node(id).move()) moves.push_back(*move);
  }
  Position position = record_start_position(record);
  for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
    EXPECT_TRUE(play_record_move(position, *it, true).has_value());
  }
  return position;
}

TEST(RecordEditorTest, StartsAtTheRootOfAParsedPosition) {
  const RecordEditor editor = editor_at_start();
  EXPECT_EQ(editor.current(), ROOT_RECORD_NODE);
  EXPECT_EQ(editor.position().to_sfen(), START_SFEN);
  EXPECT_EQ(editor.position().state_index(), 0u);

  // Only SFEN text is taken here: "startpos" is read as the first field, and the turn is then
  // missing.
  const auto bad = Record::create("startpos");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().kind(), RecordError::Kind::InvalidInitialPosition);
  EXPECT_EQ(to_string(bad.error()), "invalid initial position SFEN: missing field: Turn");
}

TEST(RecordEditorTest, AppendingWhereChildrenExistMakesAVariation) {
  RecordEditor editor = editor_at_start();
  ASSERT_EQ(editor.append_move(usi("2g2f")), 2u);
  ASSERT_EQ(editor.go_back(), true);
  EXPECT_EQ(editor.append_move(usi("7g7f")), 3u);
  EXPECT_EQ(editor.current(), 3u);
  EXPECT_EQ(editor.record().node(ROOT_RECORD_NODE).children, (std::vector<RecordNodeId>{2, 3}));
  EXPECT_EQ(editor.record().main_line_ids(), std::vector<RecordNodeId>{2});
  EXPECT_EQ(editor.position(), replayed(editor.record(), 3));

  // The same move again is another child, not a reuse of the existing one.
  ASSERT_TRUE(editor.go_back());
  EXPECT_EQ(editor.append_move(usi("7g7f")), 4u);
  ASSERT_TRUE(editor.go_back());
  EXPECT_EQ(editor.branch_to(2), true);
  EXPECT_EQ(editor.current(), 4u);
  // Index 2 of {2, 3, 4} is node 4. Choosing it moves the cursor there and brings it to the front,
  // while the others keep their order.
  EXPECT_EQ(editor.record().node(ROOT_RECORD_NODE).children, (std::vector<RecordNodeId>{4, 2, 3}));
  // Node 4 has no children, so both calls answer false, and that is not an error.
  EXPECT_EQ(editor.go_forward(0), false);
  EXPECT_EQ(editor.branch_to(0), false);
}

TEST(RecordEditorTest, PromotionNeedsTheZone) {
  // The silver on 5e can step to the empty 5c in two moves, with one White move between them.
  const std::string sfen = "lnsgkgsnl/1r5b1/pppp1pppp/9/4S4/9/PPPPPPPPP/1B5R1/LN1GKGSNL b - 1";
  RecordEditor editor = RecordEditor::from_record(*Record::create(sfen));
  // 5e5d ends on the fourth rank, outside Black's promotion zone. The refused move must add no
  // node, so the root stays alone.
  EXPECT_EQ(editor.append_move(usi("5e5d+")).error(), RecordError::illegal_move());
  EXPECT_EQ(editor.record().node_count(), 1u);
  ASSERT_TRUE(editor.append_move(usi("5e5d")).has_value());
  ASSERT_TRUE(editor.append_move(usi("4a4b")).has_value());
  // The step from 5d to 5c enters the zone, so the same silver may promote now.
  EXPECT_TRUE(editor.append_move(usi("5d5c+")).has_value());
}

TEST(RecordEditorTest, FailuresLeaveTheEditorAsItWas) {
  RecordEditor editor = editor_at_start();
  for (const char* text : {"7g7f", "3c3d"}) ASSERT_TRUE(editor.append_move(usi(text)).has_value());
  const Position before = editor.position();
  // Special values, a bit pattern that is no move and a drop from an empty hand must all be turned
  // down like any illegal move.
  for (const Move move : {usi("7g7g"), MOVE_NULL, MOVE_RESIGN, MOVE_WIN, MOVE_NONE, Move(0xFFFF), usi("P*5e")}) {
    EXPECT_EQ(editor.append_move(move).error(), RecordError::illegal_move()) << move.raw();
  }
  // Errors name a node by its index from 0, one less than its id: id 9 is reported as 8, and
  // terminal node 4 below as 3.
  EXPECT_EQ(editor.go_to(9).error(), RecordError::invalid_node_id(8));
  EXPECT_EQ(editor.go_to(NO_RECORD_NODE).error().kind(), RecordError::Kind::InvalidNodeId);
  EXPECT_EQ(editor.current(), 3u);
  EXPECT_EQ(editor.position(), before);
  EXPECT_EQ(editor.record().node_count(), 3u);

  // A terminal stops its line; the position stays where the last move left it.
  ASSERT_EQ(editor.append_special(SpecialMove{std::nullopt, SpecialKind::Resign, GameResult::BlackWin}), 4u);
  EXPECT_EQ(editor.position(), before);
  EXPECT_EQ(editor.append_move(usi("2g2f")).error(), RecordError::terminal_node(3));
  // Legality is tested before the terminal: a legal move after the resignation gives the terminal
  // error, an illegal one the illegal move error.
  EXPECT_EQ(editor.append_move(usi("2g2g")).error(), RecordError::illegal_move());
  ASSERT_TRUE(editor.go_to(ROOT_RECORD_NODE).has_value());
  EXPECT_EQ(editor.position().to_sfen(), START_SFEN);
  // Returning to the root must also empty the state stack, not just restore the board.
  EXPECT_EQ(editor.position().state_index(), 0u);
  ASSERT_TRUE(editor.go_to(4).has_value());
  EXPECT_EQ(editor.position(), before);
}

TEST(RecordEditorTest, WidenedMovesAreTestedPieceIncluded) {
  RecordEditor editor = editor_at_start();
  for (const char* text : {"7g7f", "3c3d"}) ASSERT_TRUE(editor.append_move(usi(text)).has_value());
  const Position before = editor.position();
  // Illegal moves, and legal ones claiming a piece other than the one they leave.
  for (const Move32 move : {Move32(usi("2g2f"), B_LANCE), Move32(usi("2g2f"), W_PAWN), Move32(usi("8h2b"), B_HORSE),
                            Move32(usi("8h2b+"), B_BISHOP), Move32(usi("7g7g"), B_PAWN), Move32(usi("P*5e"), B_PAWN),
                            Move32(MOVE_RESIGN, B_PAWN), Move32(usi("3c3d"), W_PAWN)}) {
    // The piece given is the one standing on the target square after the move. So 8h2b+ needs
    // B_HORSE, and B_BISHOP is refused although the move itself is legal.
    EXPECT_EQ(editor.append_move32(move).error(), RecordError::illegal_move()) << move.move().to_usi();
  }
  EXPECT_EQ(editor.position(), before);
  EXPECT_EQ(editor.record().node_count(), 3u);

  // An accepted move gives the node and position the 16-bit append gives.
  RecordEditor narrow = editor;
  NodeAnnotation annotation;
  annotation.comment = "bishop trade";
  // The same move and comment go through both ways of appending, so the resulting nodes and
  // positions can be compared directly.
  ASSERT_EQ(editor.append_move32(Move32(usi("8h2b+"), B_HORSE), NodeAnnotation(annotation)), 4u);
  ASSERT_EQ(narrow.append_move(usi("8h2b+"), annotation), 4u);
  EXPECT_EQ(editor.record().node(4), narrow.record().node(4));
  EXPECT_EQ(editor.position(), narrow.position());
  EXPECT_EQ(editor.position(), replayed(editor.record(), 4));
}

TEST(RecordEditorTest, StoredIllegalMoveStopsTheCursorBeforeIt) {
  std::vector<AnnotatedMove> moves;
  // The moves become nodes 2 to 5. 7f7f is node 4, and building the record does not reject it.
  for (const char* text : {"7g7f", "3c3d", "7f7f", "8c8d"}) moves.push_back({usi(text), {}});
  Record record = Record::from_main_line(std::nullopt, std::move(moves), std::nullopt);
  RecordEditor editor = RecordEditor::from_record(std::move(record));
  ASSERT_TRUE(editor.go_to(3).has_value());
  const Position before = editor.position();
  // Node 5 can only be reached through node 4, so the legal-looking move behind the bad one is out
  // of reach too.
  EXPECT_EQ(editor.go_to(5).error(), RecordError::illegal_move());
  EXPECT_EQ(editor.go_forward(0).error(), RecordError::illegal_move());
  EXPECT_EQ(editor.current(), 3u);
  EXPECT_EQ(editor.position(), before);
  ASSERT_TRUE(editor.go_to(ROOT_RECORD_NODE).has_value());
  // Nodes 2 and 3 can be played before node 4 fails, so they have to be undone again to leave the
  // cursor at the root.
  EXPECT_EQ(editor.go_to(4).error(), RecordError::illegal_move());
  EXPECT_EQ(editor.current(), ROOT_RECORD_NODE);
  EXPECT_EQ(editor.position().to_sfen(), START_SFEN);
}

// A failed jump into another branch takes back what it undid: the editor is exactly as before.
TEST(RecordEditorTest, FailedJumpAcrossBranchesRestoresThePath) {
  std::vector<AnnotatedMove> moves;
  for (const char* text : {"7g7f", "3c3d", "8h2b+"}) moves.push_back({usi(text), {}});
  Record record = Record::from_main_line(std::nullopt, std::move(moves), std::nullopt);
  // The main line takes nodes 2 to 4, so this branch is node 5 and its child node 6. 2f2e is
  // illegal there because White is to move after 2g2f.
  const RecordNodeId bad = *record.add_child(ROOT_RECORD_NODE, usi("2g2f"), {});
  ASSERT_TRUE(record.append_move_chain(bad, {{usi("2f2e"), {}}}).has_value());
  RecordEditor editor = RecordEditor::from_record(std::move(record));
  ASSERT_TRUE(editor.go_to(4).has_value());
  const Position before = editor.position();
  // The jump undoes three moves, plays 2g2f and then fails. To end at node 4 again it must undo
  // 2g2f and replay the three.
  EXPECT_EQ(editor.go_to(6).error(), RecordError::illegal_move());
  EXPECT_EQ(editor.current(), 4u);
  EXPECT_EQ(editor.position(), before);
  // Only the child was bad: the branch node itself can still be entered.
  ASSERT_TRUE(editor.go_to(5).has_value());
  EXPECT_EQ(editor.position(), replayed(editor.record(), 5));
}

// Every cursor move on a random tree leaves exactly the position (state stack included) that a
// replay from the root gives.
TEST(RecordEditorTest, IncrementalCursorEqualsReplayFromTheRoot) {
  std::mt19937_64 rng(14);
  RecordEditor editor = editor_at_start();
  for (int step = 0; step < 400; ++step) {
    // Of ten choices, five append, two step back, one steps forward and two jump, so the tree
    // grows while the cursor keeps moving.
    const auto choice = rng() % 10;
    if (choice < 5) {
      std::vector<Move> legal;
      brute_force::for_each_legal_move(editor.position(), [&](Move32 m) { legal.push_back(m.move()); });
      if (legal.empty() || editor.record().node(editor.current()).special() != nullptr) continue;
      ASSERT_TRUE(editor.append_move(legal[rng() % legal.size()]).has_value());
    } else if (choice < 7) {
      // The cursor may already be at the root with nothing to undo, so the result is not checked.
      editor.go_back();
    } else if (choice < 8) {
      // The child asked for may not exist. That gives false without an error, so only the absence
      // of an error is required.
      ASSERT_TRUE(editor.go_forward(rng() % 2).has_value());
    } else {
      const auto target = static_cast<RecordNodeId>(1 + rng() % editor.record().node_count());
      ASSERT_TRUE(editor.go_to(target).has_value());
      EXPECT_EQ(editor.current(), target);
    }
    ASSERT_EQ(editor.position(), replayed(editor.record(), editor.current())) << "step " << step;
  }
  // Makes sure the walk built a tree of some size, since comparisons near the root alone would
  // prove little.
  EXPECT_GT(editor.record().node_count(), 100u);
}

TEST(RecordEditorTest, BoundedHistoryKeepsTheStackShortAndStepsBackAnywhere) {
  // A long shuffle of the kings, then jumps, steps back to any depth and branches, each
  // compared with a replay from the root.
  RecordEditor editor =
      RecordEditor::from_record(*Record::create("4k4/9/9/9/9/9/9/9/4K4 b - 1"), RecordEditor::History::Bounded);
  const std::array<std::string_view, 4> shuffle{"5i4h", "5a4b", "4h5i", "4b5a"};
  for (int ply = 0; ply < 1000; ++ply) {
    ASSERT_TRUE(editor.append_move(usi(shuffle[ply % 4])).has_value());
    // The stack stays within 200 states although the line grows to 1000 moves, so older states
    // have to be dropped on the way.
    ASSERT_LE(editor.position().state_index(), 200u);
  }
  // Depth counts the moves from the root, not the states still on the stack.
  EXPECT_EQ(editor.depth(), 1000u);
  EXPECT_EQ(editor.last_destination(), usi("4b5a").to());
  std::mt19937_64 rng(32);
  for (int step = 0; step < 300; ++step) {
    const auto choice = rng() % 4;
    if (choice == 0) {
      const std::size_t depth = rng() % (editor.depth() + 1);
      // The depth may be far below the states still kept, so the step back cannot rely on undoing
      // alone.
      ASSERT_TRUE(editor.go_up_to(depth));
      EXPECT_EQ(editor.depth(), depth);
    } else if (choice == 1) {
      const auto target = static_cast<RecordNodeId>(1 + rng() % editor.record().node_count());
      ASSERT_TRUE(editor.go_to(target).has_value());
      EXPECT_EQ(editor.current(), target);
    } else {
      std::vector<Move> legal;
      brute_force::for_each_legal_move(editor.position(), [&](Move32 m) { legal.push_back(m.move()); });
      // Up to 40 moves are added at a time, and the legal moves are collected again after each
      // since the old list no longer fits the position.
      for (int k = 0; k < 40 && !legal.empty(); ++k) {
        ASSERT_TRUE(editor.append_move(legal[rng() % legal.size()]).has_value());
        legal.clear();
        brute_force::for_each_legal_move(editor.position(), [&](Move32 m) { legal.push_back(m.move()); });
      }
    }
    // Only the SFENs are compared, because the bounded stack can be shorter than the path a replay
    // goes through.
    ASSERT_EQ(editor.position().to_sfen(), replayed(editor.record(), editor.current()).to_sfen()) << "step " << step;
    ASSERT_LE(editor.position().state_index(), 200u);
  }
  // Going up to a depth below the cursor is refused, as that would mean going forward.
  EXPECT_FALSE(editor.go_up_to(editor.depth() + 1));
}

TEST(RecordEditorTest, MovingTheCursorToTheFrontMakesItTheMainLine) {
  RecordEditor editor = editor_at_start();
  ASSERT_TRUE(editor.append_move(usi("2g2f")).has_value());
  ASSERT_TRUE(editor.go_back());
  ASSERT_EQ(editor.append_move(usi("7g7f")), 3u);
  // The root's children change from {2, 3} to {3, 2}, while the cursor and the last move stay the
  // same.
  ASSERT_TRUE(editor.move_current_to_front().has_value());
  EXPECT_EQ(editor.record().main_line_ids(), std::vector<RecordNodeId>{3});
  EXPECT_EQ(editor.current(), 3u);
  EXPECT_EQ(editor.last_destination(), usi("7g7f").to());
}

TEST(RecordEditorTest, GamePlyNeverWraps) {
  // The first move reaches ply 65535, the largest allowed. The second must be refused by both ways
  // of appending, leaving only the root and 5i5h.
  RecordEditor editor = RecordEditor::from_record(*Record::create("4k4/9/9/9/9/9/9/9/4K4 b - 65534"));
  ASSERT_TRUE(editor.append_move(usi("5i5h")).has_value());
  EXPECT_EQ(editor.position().game_ply(), 65535);
  EXPECT_EQ(editor.append_move(usi("5a5b")).error(), RecordError::ply_overflow());
  EXPECT_EQ(editor.append_move32(Move32(usi("5a5b"), W_KING)).error(), RecordError::ply_overflow());
  EXPECT_EQ(to_string(RecordError::ply_overflow()), "game ply would exceed 65535 at current editor position");
  EXPECT_EQ(editor.record().node_count(), 2u);

  // Builders of formats that do not print the ply let it wrap, stepping back and forth included.
  RecordEditor wrapping = RecordEditor::from_record(*Record::create("4k4/9/9/9/9/9/9/9/4K4 b - 65535"),
                                                    RecordEditor::History::Bounded, false);
  ASSERT_TRUE(wrapping.append_move(usi("5i5h")).has_value());
  ASSERT_TRUE(wrapping.append_move32(Move32(usi("5a5b"), W_KING)).has_value());
  // Two moves from 65535 pass through 0 in 16 bits and end at 1.
  EXPECT_EQ(wrapping.position().game_ply(), 1);
  // Going to the root and back crosses the wrap in both directions and must end at the same ply.
  ASSERT_TRUE(wrapping.go_to(ROOT_RECORD_NODE).has_value());
  ASSERT_TRUE(wrapping.go_to(3).has_value());
  EXPECT_EQ(wrapping.position().game_ply(), 1);
}

TEST(RebuildStateStack, KeepsThePositionAndItsLastMove) {
  // The rebuilt position plays the same moves as the full one but has its stack rebuilt now and
  // then; it must not differ in board, hands or keys.
  Position rebuilt;
  rebuild_state_stack(rebuilt);
  EXPECT_EQ(rebuilt.state_index(), 0u);
  EXPECT_EQ(rebuilt.to_sfen(), Position().to_sfen());

  Position full;
  const std::array<const char*, 4> shuffle{"5i4h", "5a4b", "4h5i", "4b5a"};
  for (int ply = 0; ply < 450; ++ply) {
    const Move move = usi(shuffle[ply % 4]);
    full.do_move(full.move32_from_move(move));
    rebuilt.do_move(rebuilt.move32_from_move(move));
    // True after 200 and after 400 moves, so 50 moves follow the last rebuild.
    if (ply % 200 == 199) rebuild_state_stack(rebuilt);
  }
  // A rebuild leaves one state for the last move, and the 50 moves after it make 51.
  EXPECT_EQ(rebuilt.state_index(), 51u);
  EXPECT_EQ(rebuilt.to_sfen(), full.to_sfen());
  EXPECT_EQ(rebuilt.key(), full.key());
  EXPECT_EQ(rebuilt.board_key(), full.board_key());
  EXPECT_EQ(rebuilt.hand_key(), full.hand_key());
  rebuild_state_stack(rebuilt);
  // The index is 1 and not 0 because the last move stays on the stack, where last_move() can still
  // find it.
  EXPECT_EQ(rebuilt.state_index(), 1u);
  EXPECT_EQ(rebuilt.last_move(), full.last_move());
  EXPECT_EQ(rebuilt.to_sfen(), full.to_sfen());
  EXPECT_EQ(rebuilt.key(), full.key());
}

}  // namespace
}  // namespace tavlon
