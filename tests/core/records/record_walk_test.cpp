/*
 * Replays a record's tree through the walker and checks what a visitor is told about moves,
 * terminals, variation starts and line ends. The visitors here turn each event into one line of
 * text, so a test can compare a whole walk with a list of strings. After an illegal move the walk
 * stops with the error built by failed(), unless the visitor has a refused() method, in which case
 * just that line ends. The step passed along describes the state before its move: ply, previous
 * square, position and time totals.
 */
#include "records/record_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/replay.h"
#include "support/positions.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

using test_positions::usi;

NodeAnnotation timed(uint64_t ms, std::optional<std::string> comment = std::nullopt) {
  NodeAnnotation a;
  a.time = ElapsedTime::from_milliseconds(ms);
  a.comment = std::move(comment);
  return a;
}

// Every event of a walk as one line of text.
struct EventLog {
  using Error = std::string;
  std::vector<std::string> events;

  // The previous square is printed as in USI, file digit then rank letter, or "-" before any move.
  // Totals are Black's then White's, without the current node's own time.
  static std::string where(const RecordWalkStep& step) {
    const std::string previous = step.previous ? format_text("{}{}", file_of(*step.previous) + 1, static_cast<char>('a' + rank_of(*step.previous))) : "-";
    return format_text("ply={} {} prev={} totals={}/{}{}", step.ply, step.main_line ? "main" : "var", previous,
                       step.totals[BLACK], step.totals[WHITE],
                       step.node.comment() ? " {" + std::string(*step.node.comment()) + "}" : "");
  }

  std::expected<void, std::string> move(const RecordWalkStep& step, Move32 move) {
    // The position handed over is the one before the move.
    if (!is_legal_record_move(step.position, move.move())) return std::unexpected("not the position before");
    events.push_back(format_text("move {} {}", move.move().to_usi(), where(step)));
    return {};
  }
  std::expected<void, std::string> terminal(const RecordWalkStep& step, const SpecialMove& special) {
    events.push_back(format_text("terminal {} {}", member_name(special.kind.tag), where(step)));
    return {};
  }
  void begin_variation(const RecordWalkStep& step) { events.push_back(format_text("begin {}", where(step))); }
  void end_line() { events.push_back("end"); }
  std::string failed(const RecordWalkStep& step, const RecordWalkError& error) {
    return format_text("{} / {}", error.message(), where(step));
  }
};

// 7g7f (3c3d (8c8d) 2g2f) 投了; at the root 2g2f 8c8d, and 5g5f.
Record nested_record() {
  // Ids follow creation, not the walk: 7g7f is 2, 3c3d 3, 2g2f 4, the terminal 5 and 8c8d 6. The
  // 6g6f under 3c3d is created after the 8c8d branch yet visited before it, so the expected order
  // comes from the tree.
  Record record = *Record::create(std::nullopt);
  const RecordNodeId a = *record.add_child(ROOT_RECORD_NODE, usi("7g7f"), timed(1000, "main"));
  const RecordNodeId b = *record.add_child(a, usi("3c3d"), timed(2000));
  const RecordNodeId c = *record.add_child(b, usi("2g2f"), timed(3000));
  (void)record.add_child(c, SpecialMove{std::nullopt, SpecialKind::Resign, GameResult::BlackWin}, timed(500, "end"));
  const RecordNodeId b2 = *record.add_child(a, usi("8c8d"), timed(7000, "alt"));
  (void)record.add_child(b2, usi("7f7e"), {});
  (void)record.add_child(b2, usi("2g2f"), {});
  (void)record.add_child(b, usi("6g6f"), {});
  const RecordNodeId r2 = *record.add_child(ROOT_RECORD_NODE, usi("2g2f"), {});
  (void)record.add_child(r2, usi("8c8d"), {});
  (void)record.add_child(ROOT_RECORD_NODE, usi("5g5f"), {});
  return record;
}

TEST(RecordWalk, VisitsTheMainLineThenEachVariationDeepestFirst) {
  const Record record = nested_record();
  EventLog log;
  ASSERT_TRUE(walk_record(record, record_start_position(record), log).has_value());
  // After the main line, branches are taken from its far end back to the root: 6g6f, then 8c8d,
  // then the root's 2g2f and 5g5f in child order. A variation's own branch follows it directly, as
  // 2g2f does after 8c8d 7f7e. At the terminal Black has used 1000 + 3000 and White 2000; going
  // back to ply 1 restores 1000/0.
  const std::vector<std::string> expected{
      "move 7g7f ply=0 main prev=- totals=0/0 {main}",
      "move 3c3d ply=1 main prev=7f totals=1000/0",
      "move 2g2f ply=2 main prev=3d totals=1000/2000",
      "terminal RESIGN ply=3 main prev=2f totals=4000/2000 {end}",
      "end",
      "begin ply=2 var prev=3d totals=1000/2000",
      "move 6g6f ply=2 var prev=3d totals=1000/2000",
      "end",
      "begin ply=1 var prev=7f totals=1000/0 {alt}",
      "move 8c8d ply=1 var prev=7f totals=1000/0 {alt}",
      "move 7f7e ply=2 var prev=8d totals=1000/7000",
      "end",
      "begin ply=2 var prev=8d totals=1000/7000",
      "move 2g2f ply=2 var prev=8d totals=1000/7000",
      "end",
      "begin ply=0 var prev=- totals=0/0",
      "move 2g2f ply=0 var prev=- totals=0/0",
      "move 8c8d ply=1 var prev=2f totals=0/0",
      "end",
      "begin ply=0 var prev=- totals=0/0",
      "move 5g5f ply=0 var prev=- totals=0/0",
      "end",
  };
  EXPECT_EQ(log.events, expected);
}

TEST(RecordWalk, MainLineScopeStopsAtTheEndOfTheMainLine) {
  const Record record = nested_record();
  EventLog log;
  ASSERT_TRUE(walk_record(record, record_start_position(record), log, {RecordWalkScope::MainLine, true}).has_value());
  // Three moves, the terminal and one end, with no variation begun.
  EXPECT_EQ(log.events.size(), 5u);
  EXPECT_EQ(log.events.back(), "end");
}

TEST(RecordWalk, AnIllegalMoveAnywhereStopsTheWalkWithOneMessage) {
  struct Case {
    const char* name;
    bool in_variation;
    std::string expected;
  };
  // The two halves of the message count differently: the error gives the node index and a ply
  // counted from 1, the step the moves already played. The main line's bad move has id 4, so it is
  // node 3 at ply 3 with step ply 2; the variation's has id 5, so it is node 4 at ply 2 with step
  // ply 1.
  for (const Case& c : {Case{"main line", false, "illegal move at node 3 (ply 3) / ply=2 main prev=3d totals=0/0"},
                        Case{"variation", true, "illegal move at node 4 (ply 2) / ply=1 var prev=7f totals=0/0"}}) {
    SCOPED_TRACE(c.name);
    Record record = *Record::create(std::nullopt);
    const RecordNodeId a = *record.add_child(ROOT_RECORD_NODE, usi("7g7f"), {});
    const RecordNodeId b = *record.add_child(a, usi("3c3d"), {});
    // 7g7f cannot be played again on the main line, nor by White in the variation.
    (void)record.add_child(b, usi(c.in_variation ? "2g2f" : "7g7f"), {});
    if (c.in_variation) (void)record.add_child(a, usi("7g7f"), {});
    EventLog log;
    const auto walked = walk_record(record, record_start_position(record), log);
    ASSERT_FALSE(walked.has_value());
    EXPECT_EQ(walked.error(), c.expected);
  }
}

// A visitor that takes a refused move as the end of its line.
struct RefusalLog : EventLog {
  // Having this method is what changes the outcome: the walker calls it instead of failed() and
  // carries on with the remaining lines.
  void refused(const RecordWalkStep& step, const RecordWalkError& error) {
    events.push_back(format_text("refused {} / {}", error.message(), where(step)));
  }
};

TEST(RecordWalk, ARefusedMoveCanEndItsLineInsteadOfTheWalk) {
  Record record = nested_record();
  // White's 3c3d becomes a second 7g7f: the main line ends there, with the branch below it.
  record.node(3).set_entry(usi("7g7f"));
  RefusalLog log;
  ASSERT_TRUE(walk_record(record, record_start_position(record), log).has_value());
  // The moves below the refused one are not visited, while its sibling 8c8d is, starting from the
  // position and totals before the refusal.
  const std::vector<std::string> expected{
      "move 7g7f ply=0 main prev=- totals=0/0 {main}",
      "refused illegal move at node 2 (ply 2) / ply=1 main prev=7f totals=1000/0",
      "end",
      "begin ply=1 var prev=7f totals=1000/0 {alt}",
      "move 8c8d ply=1 var prev=7f totals=1000/0 {alt}",
      "move 7f7e ply=2 var prev=8d totals=1000/7000",
      "end",
      "begin ply=2 var prev=8d totals=1000/7000",
      "move 2g2f ply=2 var prev=8d totals=1000/7000",
      "end",
      "begin ply=0 var prev=- totals=0/0",
      "move 2g2f ply=0 var prev=- totals=0/0",
      "move 8c8d ply=1 var prev=2f totals=0/0",
      "end",
      "begin ply=0 var prev=- totals=0/0",
      "move 5g5f ply=0 var prev=- totals=0/0",
      "end",
  };
  EXPECT_EQ(log.events, expected);
}

// Thousands of plies back and forth: the replay's state stack stays bounded, and a variation at
// the far end starts from the right position.
TEST(RecordWalk, LongLinesKeepTheirPositions) {
  Record record = *Record::create(std::nullopt);
  // Both kings step out and back, so the starting position returns every four plies; the walk must
  // not refuse a move for repetition.
  constexpr std::string_view SHUFFLE[] = {"5i4h", "5a4b", "4h5i", "4b5a"};
  RecordNodeId tip = ROOT_RECORD_NODE;
  for (int i = 0; i < 3000; ++i) tip = *record.add_child(tip, usi(SHUFFLE[i % 4]), {});
  (void)record.add_child(record.node(tip).parent, usi("9c9d"), {});
  EventLog log;
  ASSERT_TRUE(walk_record(record, record_start_position(record), log).has_value());
  // 3000 moves and one end for the main line, which has no terminal, then begin, move and end for
  // the variation.
  EXPECT_EQ(log.events.size(), 3000u + 1 + 3);
  // The branch hangs from the parent of the last node, after 2999 plies. The last of those is
  // 4h5i, hence the previous square 5i, and it is White's turn, which 9c9d needs.
  EXPECT_EQ(log.events[3001], "begin ply=2999 var prev=5i totals=0/0");
  EXPECT_EQ(log.events[3002], "move 9c9d ply=2999 var prev=5i totals=0/0");
}

}  // namespace
}  // namespace tavlon
