/*
 * Exercises the record tree and the value types around it. A record starts with a root node of id
 * 1 and hands out ids in order of creation; following first children from the root gives the main
 * line, and later children are variations. Trees are built through the main-line builder,
 * add_child and append_move_chain, then checked for ids, counts, result and the main line's end,
 * the last also against a plain walk over random trees. Other tests cover rejected input,
 * ownership of comments across copies and moves, score and time conversion, error texts and the
 * result summary.
 */
#include "records/record.h"
#include "records/result_info.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board/position/handicap_preset.h"
#include "support/positions.h"

namespace tavlon {
namespace {

using test_positions::usi;

std::vector<AnnotatedMove> annotated(std::initializer_list<std::string_view> texts) {
  std::vector<AnnotatedMove> moves;
  for (const std::string_view text : texts) moves.push_back({usi(text), {}});
  return moves;
}

SpecialMove resign(GameResult result) { return SpecialMove{std::nullopt, SpecialKind::Resign, result}; }

TEST(RecordTree, NewRecordHoldsOnlyTheRoot) {
  // Passing no starting position is valid and gives a record, unlike an empty string, which is an
  // error; the result can therefore be dereferenced directly.
  const Record record = *Record::create(std::nullopt);
  EXPECT_EQ(record.node_count(), 1u);
  EXPECT_EQ(record.move_count(), 0u);
  EXPECT_TRUE(record.main_line_ids().empty());
  EXPECT_EQ(record.result(), GameResult::Invalid);
  EXPECT_EQ(record.main_line_last(), ROOT_RECORD_NODE);
  // Ids start at 1 and indexes at 0, so the index is the id minus one. Errors raised by the record
  // print the index, which is why their numbers are one lower than the ids passed in.
  EXPECT_EQ(node_index(ROOT_RECORD_NODE), 0u);
  const RecordNode& root = record.node(ROOT_RECORD_NODE);
  EXPECT_FALSE(root.has_entry());
  EXPECT_EQ(root.parent, NO_RECORD_NODE);
  EXPECT_EQ(record.metadata(), RecordMetadata{});
}

TEST(RecordTree, InitialSfenIsParsedAndNeverEmpty) {
  EXPECT_EQ(Record::create("").error(), RecordError::empty_init_position());
  EXPECT_EQ(to_string(Record::create("").error()), "initial position SFEN cannot be empty");
  // "startpos" gets no special treatment here: it is read as a lone board field, so the turn is
  // reported missing.
  EXPECT_EQ(to_string(Record::create("startpos").error()), "invalid initial position SFEN: missing field: Turn");
  EXPECT_EQ(Record::create("9/9 b - 1").error(), RecordError::invalid_initial_position(SfenError::invalid_square()));
  EXPECT_EQ(parse_record_start("").error(), RecordError::empty_init_position());
  // The text comes back as the board's SFEN writer prints the position, whatever the spacing,
  // hand order or ply field it was given in.
  EXPECT_EQ(Record::create(" 4k4/9/9/9/9/9/9/9/4K4  w\t14p3l4n4s4g2b2r")->init_position_sfen(),
            "4k4/9/9/9/9/9/9/9/4K4 w 2r2b4g4s4n3l14p 0");
  EXPECT_EQ(Record::create(START_SFEN)->init_position_sfen(), std::string(START_SFEN));
  EXPECT_EQ(Record::create(std::nullopt)->init_position_sfen(), std::nullopt);
}

TEST(RecordTree, MainLineBuilderNumbersMovesThenTerminal) {
  Record record = Record::from_main_line(std::nullopt, annotated({"7g7f", "3c3d", "2g2f"}),
                                          AnnotatedSpecial{resign(GameResult::WhiteWin), {}});
  // One root, three moves and one terminal make five nodes. The moves take ids 2 to 4 and the
  // terminal 5, and neither the root nor the terminal counts as a move.
  EXPECT_EQ(record.node_count(), 5u);
  EXPECT_EQ(record.main_line_ids(), (std::vector<RecordNodeId>{2, 3, 4}));
  EXPECT_EQ(record.move_count(), 3u);
  EXPECT_EQ(record.result(), GameResult::WhiteWin);
  EXPECT_EQ(record.node(5).parent, 4u);

  // A second terminal replaces the first in place.
  NodeAnnotation note;
  note.comment = "time";
  EXPECT_EQ(record.set_main_terminal(resign(GameResult::BlackWin), note), 5u);
  EXPECT_EQ(record.node_count(), 5u);
  EXPECT_EQ(record.result(), GameResult::BlackWin);
  EXPECT_EQ(record.node(5).comment(), "time");
}

TEST(RecordTree, TerminalOnRootIsItsOnlyChild) {
  Record record = *Record::create(std::nullopt);
  EXPECT_EQ(record.set_main_terminal(resign(GameResult::WhiteWin), {}), 2u);
  EXPECT_EQ(record.node(ROOT_RECORD_NODE).children, std::vector<RecordNodeId>{2});
  EXPECT_TRUE(record.main_line_ids().empty());
  EXPECT_EQ(record.result(), GameResult::WhiteWin);
}

TEST(RecordTree, ChildrenAfterTheFirstAreVariations) {
  Record record = Record::from_main_line(std::nullopt, annotated({"7g7f", "3c3d"}), std::nullopt);
  EXPECT_EQ(record.add_child(ROOT_RECORD_NODE, usi("2g2f"), {}), 4u);
  EXPECT_EQ(record.node(ROOT_RECORD_NODE).children, (std::vector<RecordNodeId>{2, 4}));
  EXPECT_EQ(record.main_line_ids(), (std::vector<RecordNodeId>{2, 3}));

  // The chain hangs its first move under node 2 and the next under that move, so 5 becomes a
  // sibling of 3 and 6 a child of 5.
  const auto chain = record.append_move_chain(2, annotated({"8c8d", "2g2f"}));
  EXPECT_EQ(chain, (std::vector<RecordNodeId>{5, 6}));
  EXPECT_EQ(record.node(2).children, (std::vector<RecordNodeId>{3, 5}));
  EXPECT_EQ(record.node(5).children, std::vector<RecordNodeId>{6});
  EXPECT_EQ(record.append_move_chain(2, {}), std::vector<RecordNodeId>{});
  EXPECT_EQ(record.node_count(), 6u);

  // Reordering children changes the main line: with 5 in front of 3, the path from the root is 2,
  // 5, 6. The ids stay with their nodes; what changes is the order in the parent's list.
  ASSERT_TRUE(record.move_child_to_front(2, 5).has_value());
  EXPECT_EQ(record.node(2).children, (std::vector<RecordNodeId>{5, 3}));
  EXPECT_EQ(record.main_line_ids(), (std::vector<RecordNodeId>{2, 5, 6}));
  EXPECT_EQ(to_string(record.move_child_to_front(2, 4).error()), "node 3 is not a child of parent 1");
}

// The main line's end and result as a walk from the root finds them.
RecordNodeId walked_main_line_last(const Record& record) {
  // Follows the first child down until a node has none, without using what the record itself
  // reports in main_line_last().
  RecordNodeId id = ROOT_RECORD_NODE;
  while (!record.node(id).children.empty()) id = record.node(id).children.front();
  return id;
}

// A fatal assertion returns from this helper only, so a failure here is recorded and the calling
// loop goes on.
void expect_main_line_end_walks(const Record& record) {
  const RecordNodeId last = walked_main_line_last(record);
  ASSERT_EQ(record.main_line_last(), last);
  // A last node that is a move, or the bare root, has no special and so no result: Invalid is
  // expected.
  const SpecialMove* special = record.node(last).special();
  ASSERT_EQ(record.result(), special != nullptr ? special->result : GameResult::Invalid);
}

TEST(RecordTree, MainLineEndFollowsEveryChange) {
  // Random trees grown by every operation that adds or reorders children, the end checked
  // against a walk after each step, and in copies.
  uint32_t state = 2024;
  const auto next = [&](uint32_t bound) {
    // A linear congruential generator with a fixed seed, so every run sees the same trees. The
    // state wraps at 32 bits, and the low 8 bits are dropped before the modulo because they repeat
    // with short periods.
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  };
  const GameResult results[] = {GameResult::BlackWin, GameResult::WhiteWin, GameResult::DrawByRepetition};
  for (int tree = 0; tree < 200; ++tree) {
    Record record = *Record::create(std::nullopt);
    for (int step = 0; step < 40; ++step) {
      // Picks an id from 1 to node_count(), which may be a terminal. Adding under it is refused,
      // and the void casts accept that, since the main line's end must be right after a refused
      // step as well.
      const auto parent = static_cast<RecordNodeId>(1 + next(static_cast<uint32_t>(record.node_count())));
      switch (next(5)) {
        case 0: (void)record.add_child(parent, usi("7g7f"), {}); break;
        case 1: (void)record.add_child(parent, resign(results[next(3)]), {}); break;
        case 2: (void)record.set_main_terminal(resign(results[next(3)]), {}); break;
        case 3: (void)record.append_move_chain(parent, annotated({"2g2f", "8c8d", "2f2e"})); break;
        default: {
          const ChildList& children = record.node(parent).children;
          // A leaf has nothing to reorder, and next(0) would divide by zero.
          if (!children.empty()) {
            ASSERT_TRUE(record.move_child_to_front(parent, children[next(static_cast<uint32_t>(children.size()))]));
          }
          break;
        }
      }
      expect_main_line_end_walks(record);
    }
    const Record copy = record;
    expect_main_line_end_walks(copy);
    EXPECT_EQ(copy, record);
  }
}

struct BadParentCase {
  RecordNodeId parent;
  std::string message;
};

TEST(RecordTree, BadParentsLeaveTheRecordUnchanged) {
  // The four moves take ids 2 to 5 and the terminal 6. Parent 6 is therefore refused as a
  // terminal, 7 is one past the last node, and 0 and 4294967295 match no node. Id 0 becomes index
  // 0 - 1, which wraps to 18446744073709551615 in 64 bits.
  Record record = Record::from_main_line(std::nullopt, annotated({"7g7f", "3c3d", "2g2f", "8c8d"}),
                                          AnnotatedSpecial{resign(GameResult::BlackWin), {}});
  const Record before = record;
  for (const BadParentCase& c : {BadParentCase{6, "cannot append a child under terminal node 5"},
                                 BadParentCase{7, "invalid record node id 6"},
                                 BadParentCase{0, "invalid record node id 18446744073709551615"},
                                 BadParentCase{4294967295, "invalid record node id 4294967294"}}) {
    const auto added = record.add_child(c.parent, usi("7g7f"), {});
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(to_string(added.error()), c.message);
  }
  // A chain under a terminal fails on its first move and adds nothing.
  EXPECT_EQ(record.append_move_chain(6, annotated({"7g7f"})).error(), RecordError::terminal_node(5));
  EXPECT_EQ(record, before);
}

TEST(RecordTree, CommentsAndEngineInfo) {
  std::optional<std::string> comment;
  append_comment_line(comment, "a");
  append_comment_line(comment, "b");
  // An empty line still adds its newline, so "a\nb" becomes "a\nb\n".
  append_comment_line(comment, "");
  EXPECT_EQ(comment, "a\nb\n");

  RecordMetadata metadata;
  // Appending nothing to an unset comment leaves it unset, and a comment set to "" takes "x"
  // without a leading newline, so the result below is "x\ny" rather than "\nx\ny".
  metadata.append_comment("");
  EXPECT_EQ(metadata.get(RecordMetadataKey::Comment), std::nullopt);
  metadata.set(RecordMetadataKey::Comment, "");
  metadata.append_comment("x");
  metadata.append_comment("y");
  EXPECT_EQ(metadata.get(RecordMetadataKey::Comment), "x\ny");
  metadata.set_attribute("b", "1");
  metadata.set_attribute("a", "2");
  metadata.set_attribute("b", "3");
  EXPECT_EQ(metadata.attributes, (std::map<std::string, std::string>{{"a", "2"}, {"b", "3"}}));

  NodeAnnotation annotation;
  annotation.set_engine_info(EngineInfo{});
  EXPECT_FALSE(annotation.engine_info.has_value());
  EngineInfo depth_only;
  // A depth of zero is a set value, so this information is not empty and has to be kept, unlike
  // the default EngineInfo above.
  depth_only.depth = 0;
  annotation.set_engine_info(depth_only);
  EXPECT_EQ(annotation.engine_info, depth_only);

  Record record = *Record::create(std::nullopt);
  record.set_initial_comment("start");
  EXPECT_EQ(record.node(ROOT_RECORD_NODE).comment(), "start");
  record.set_initial_comment(std::nullopt);
  EXPECT_EQ(record.node(ROOT_RECORD_NODE).comment(), std::nullopt);
}

TEST(RecordTree, CopiesShareNothing) {
  Record record = Record::from_main_line(parse_record_start(START_SFEN).value(), annotated({"7g7f"}), std::nullopt);
  EngineInfo info;
  info.extras["wall_time_ms"] = int64_t{5};
  record.node(2).set_engine_info(info);
  Record copy = record;
  copy.node(2).edit_annotation().engine_info->extras["wall_time_ms"] = int64_t{6};
  copy.metadata().set_attribute("k", "v");
  ASSERT_TRUE(copy.add_child(2, usi("3c3d"), {}).has_value());
  EXPECT_EQ(std::get<int64_t>(record.node(2).engine_info()->extras.at("wall_time_ms")), 5);
  EXPECT_TRUE(record.metadata().attributes.empty());
  EXPECT_EQ(record.node_count(), 2u);
}

// Comments given with added nodes live in the record's own storage: copies, assignments and
// moves of the record keep every comment, whichever record is destroyed first.
TEST(RecordTree, CommentsFollowEveryCopyAndMove) {
  const std::string long_comment(20000, 'x');
  // Held in an optional so that reset() can destroy the source record before its copies are read.
  std::optional<Record> record = *Record::create(std::nullopt);
  RecordNodeId parent = ROOT_RECORD_NODE;
  std::vector<RecordNodeId> ids;
  for (const std::string_view move : {"7g7f", "3c3d", "2g2f", "8c8d"}) {
    NodeAnnotation annotation;
    // The third move, 2g2f, gets the 20000-character comment; the others get short ones.
    annotation.comment = ids.size() == 2 ? long_comment : "comment on " + std::string(move);
    parent = *record->add_child(parent, usi(move), std::move(annotation));
    ids.push_back(parent);
  }
  const auto expect_comments = [&](const Record& r) {
    EXPECT_EQ(r.node(ids[0]).comment(), "comment on 7g7f");
    EXPECT_EQ(r.node(ids[2]).comment(), long_comment);
    EXPECT_EQ(r.node(ids[3]).comment(), "comment on 8c8d");
  };
  Record copy = *record;
  Record assigned = *Record::create(std::nullopt);
  assigned = *record;
  // Edits the source after it was copied, then restores the text: equality must follow the words,
  // not how or where a comment is stored.
  record->node(ids[0]).set_comment("changed");
  EXPECT_NE(copy, *record);
  record->node(ids[0]).set_comment("comment on 7g7f");
  EXPECT_EQ(copy, *record);
  // From here on the source is only destroyed, so the three remaining records have to hold their
  // comments without it.
  Record moved = std::move(*record);
  record.reset();
  for (const Record* r : {&copy, &assigned, &moved}) expect_comments(*r);
  EXPECT_EQ(copy, moved);
  // Assignments over a record whose comments are in its own storage, and from one.
  assigned = std::move(moved);
  expect_comments(assigned);
  copy = assigned;
  // Replacing the record that the copy was taken from must not take the copy's comments with it.
  assigned = *Record::create(std::nullopt);
  expect_comments(copy);
  Record reread = *Record::create(std::nullopt);
  for (const std::string_view move : {"7g7f", "3c3d"}) {
    NodeAnnotation annotation;
    annotation.comment = "to be replaced";
    // Gives the target nodes and comments of its own first, so the assignment has to discard them
    // in favour of the copied ones.
    ASSERT_TRUE(reread.add_child(reread.main_line_last(), usi(move), std::move(annotation)).has_value());
  }
  reread = copy;
  expect_comments(reread);
}

struct EvalCase {
  int64_t score;
  int16_t value;
  bool mate;
};

TEST(EngineEvalTest, ClampsThenFlagsMateScores) {
  // Scores beyond 32000 in either direction are mates: 32000 is not, 32001 is. 100000 does not fit
  // in 16 bits, so it is stored as 32767 and still flagged, and -100000 becomes -32768.
  for (const EvalCase& c : {EvalCase{0, 0, false}, EvalCase{32000, 32000, false}, EvalCase{32001, 32001, true},
                            EvalCase{-32001, -32001, true}, EvalCase{-32000, -32000, false},
                            EvalCase{100000, 32767, true}, EvalCase{-100000, -32768, true}}) {
    EXPECT_EQ(EngineEval::from_score(c.score), (EngineEval{c.value, c.mate})) << c.score;
  }
}

TEST(ElapsedTimeTest, KeepsWholeMilliseconds) {
  const ElapsedTime time = ElapsedTime::from_milliseconds(4294967295);
  // 4294967295 ms splits into 4294967 whole seconds and a remaining 295 ms, held as 295000000 ns.
  EXPECT_EQ(time.seconds, 4294967u);
  EXPECT_EQ(time.nanoseconds, 295'000'000u);
  EXPECT_EQ(time.milliseconds(), 4294967295u);
  // Seconds times 1000 would overflow 64 bits here, so no value is returned instead of a wrapped
  // one.
  EXPECT_EQ((ElapsedTime{UINT64_MAX, 0}).milliseconds(), std::nullopt);
}

TEST(RecordErrorText, EveryKindHasItsMessage) {
  EXPECT_EQ(to_string(RecordError::empty_init_position()), "initial position SFEN cannot be empty");
  EXPECT_EQ(to_string(RecordError::invalid_node_id(7)), "invalid record node id 7");
  EXPECT_EQ(to_string(RecordError::terminal_node(4)), "cannot append a child under terminal node 4");
  EXPECT_EQ(to_string(RecordError::not_child(0, 3)), "node 3 is not a child of parent 0");
  EXPECT_EQ(to_string(RecordError::illegal_move()), "illegal move at current editor position");
  EXPECT_EQ(to_string(RecordError::ply_overflow()), "game ply would exceed 65535 at current editor position");
  EXPECT_EQ(to_string(RecordError::invalid_initial_position(SfenError::invalid_square())),
            "invalid initial position SFEN: invalid square");
  EXPECT_EQ(debug_string(RecordError::not_child(0, 3)), "NotChild { parent: 0, child: 3 }");
  EXPECT_EQ(debug_string(RecordError::terminal_node(4)), "TerminalNode(4)");
}


TEST(SpecialKinds, ResultTableAndNames) {
  using Outcome = GameResult;
  using Ending = SpecialKind;
  const std::vector<std::pair<Outcome, Ending>> table{
      {Outcome::BlackWin, Ending::Resign}, {Outcome::WhiteWin, Ending::Resign},
      {Outcome::DrawByRepetition, Ending::RepetitionDraw}, {Outcome::Error, Ending::Interrupt},
      {Outcome::BlackWinByDeclaration, Ending::WinByDeclaration},
      {Outcome::WhiteWinByDeclaration, Ending::WinByDeclaration}, {Outcome::DrawByMaxPlies, Ending::MaxMoves},
      {Outcome::Invalid, Ending::Interrupt}, {Outcome::BlackWinByForfeit, Ending::WinByDefault},
      {Outcome::WhiteWinByForfeit, Ending::WinByDefault}, {Outcome::DrawByImpasse, Ending::Impasse},
      {Outcome::Paused, Ending::Interrupt}, {Outcome::BlackWinByIllegalMove, Ending::WinByIllegalMove},
      {Outcome::WhiteWinByIllegalMove, Ending::WinByIllegalMove}, {Outcome::BlackWinByTimeout, Ending::Timeout},
      {Outcome::WhiteWinByTimeout, Ending::Timeout}, {Outcome::BlackWinByTryRule, Ending::Try},
      {Outcome::WhiteWinByTryRule, Ending::Try},
  };
  // Several results share one kind: Error, Invalid and Paused all give Interrupt, and a
  // resignation gives Resign whoever won. The kind alone therefore cannot give back the result. A
  // failure prints the result's value.
  for (const auto& [result, kind] : table) EXPECT_EQ(result_to_special_kind(result), kind) << value_of(result);
  // Makes a round trip through the name for the values 0 to SPECIAL_KIND_NB - 1, which relies on
  // the kinds being numbered without gaps.
  for (uint8_t i = 0; i < SPECIAL_KIND_NB; ++i) {
    EXPECT_EQ(special_kind_from_member_name(member_name(SpecialKind(i))), SpecialKind(i));
  }
  EXPECT_EQ(member_name(SpecialKind::RepetitionDraw), "REPETITION_DRAW");
  // The lookup is case-sensitive: the member is spelled RESIGN.
  EXPECT_EQ(special_kind_from_member_name("resign"), std::nullopt);
}

TEST(ResultInfo, SummarisesTheMainLineTerminal) {
  Record record = Record::from_main_line(std::nullopt, annotated({"7g7f", "3c3d"}), std::nullopt);
  // Without a terminal the summary still counts the two moves, reports Invalid and leaves reason,
  // time and comment unset.
  EXPECT_EQ(record_result_info(record), (GameResultInfo{GameResult::Invalid, 2, std::nullopt, std::nullopt, std::nullopt}));
  NodeAnnotation note;
  note.comment = "end";
  note.time = ElapsedTime::from_milliseconds(1500);
  ASSERT_TRUE(record.set_main_terminal(SpecialMove{"%TORYO", SpecialKind::Resign, GameResult::WhiteWin}, note));
  EXPECT_EQ(record_result_info(record), (GameResultInfo{GameResult::WhiteWin, 2, "%TORYO", 1500, "end"}));
  // 4294967296 is 2 to the power 32, one more than an unsigned 32-bit number holds, so the end
  // time is left out rather than truncated. The new terminal also has no raw text, which leaves
  // the reason unset.
  note.time = ElapsedTime::from_milliseconds(4294967296);
  ASSERT_TRUE(record.set_main_terminal(SpecialMove{std::nullopt, SpecialKind::Resign, GameResult::WhiteWin}, note));
  EXPECT_EQ(record_result_info(record).end_time_ms, std::nullopt);
  EXPECT_EQ(record_result_info(record).reason, std::nullopt);
}

}  // namespace
}  // namespace tavlon
