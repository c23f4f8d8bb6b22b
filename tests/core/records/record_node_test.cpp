/*
 * Checks how a record node stores its annotation and how it keeps its list of child ids. A table
 * of edits runs against a fresh node through one parameterised test, which compares the whole
 * annotation, its separate accessors and the presence of the side allocation with the row's
 * expectations. Further tests build nodes with equal contents by different routes, to show that
 * equality and copying depend on contents alone, and grow and shrink a child list in step with a
 * plain vector.
 */
#include "records/record_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "support/positions.h"

namespace tavlon {
namespace {

using test_positions::usi;

EngineInfo depth(uint16_t value) {
  EngineInfo info;
  info.depth = value;
  return info;
}

// An argument passed as {} stays unset, which differs from an empty value: a comment of "" still
// counts as a comment in the table below.
NodeAnnotation annotation_of(std::optional<ElapsedTime> time, std::optional<std::string> comment,
                             std::optional<EngineInfo> info) {
  NodeAnnotation annotation;
  annotation.time = time;
  annotation.comment = std::move(comment);
  annotation.engine_info = std::move(info);
  return annotation;
}

// Each edit leaves the node holding exactly the annotation expected, with the side allocation
// present only while a comment or engine information is there.
struct AnnotationEdit {
  // Used as the suffix of the generated test name, so it has to be unique within the table and
  // free of spaces and punctuation.
  const char* name;
  std::function<void(RecordNode&)> edit;
  NodeAnnotation expected;
  // What has_side_annotation() must report after the edit; a time alone leaves it false, since the
  // time is held outside that allocation.
  bool side;
};

class RecordNodeAnnotation : public testing::TestWithParam<AnnotationEdit> {};

TEST_P(RecordNodeAnnotation, HoldsWhatItWasGivenAndTheSideOnlyForACommentOrInfo) {
  const AnnotationEdit& c = GetParam();
  // Starts with a move and no annotation, so whatever is found afterwards came from the edit. The
  // move is compared again at the end because annotation edits must not disturb the entry.
  RecordNode node(ROOT_RECORD_NODE, usi("7g7f"), {});
  c.edit(node);
  EXPECT_EQ(node.annotation(), c.expected);
  EXPECT_EQ(node.time(), c.expected.time);
  EXPECT_EQ(node.comment(), c.expected.comment);
  EXPECT_EQ(node.engine_info(), c.expected.engine_info);
  EXPECT_EQ(node.has_side_annotation(), c.side);
  EXPECT_EQ(*node.move(), usi("7g7f"));
}

const ElapsedTime SECONDS_3 = ElapsedTime::from_milliseconds(3000);
// Not a whole millisecond, and more seconds than 32 bits hold: kept exactly.
const ElapsedTime ODD = ElapsedTime{uint64_t{1} << 40, 999'999'999};

INSTANTIATE_TEST_SUITE_P(
    Table, RecordNodeAnnotation,
    testing::Values(
        AnnotationEdit{"Nothing", [](RecordNode&) {}, {}, false},
        AnnotationEdit{"TimeOnly", [](RecordNode& n) { n.set_time(ODD); }, annotation_of(ODD, {}, {}), false},
        AnnotationEdit{"CommentWithoutTime", [](RecordNode& n) { n.set_comment("c"); },
                       annotation_of({}, "c", {}), true},
        AnnotationEdit{"TimeThenComment",
                       [](RecordNode& n) {
                         n.set_time(SECONDS_3);
                         n.set_comment("c");
                       },
                       annotation_of(SECONDS_3, "c", {}), true},
        AnnotationEdit{"CommentThenTime",
                       [](RecordNode& n) {
                         n.set_comment("c");
                         n.set_time(SECONDS_3);
                       },
                       annotation_of(SECONDS_3, "c", {}), true},
        AnnotationEdit{"CommentRemovedKeepsTheTime",
                       [](RecordNode& n) {
                         // Both parts are dropped one after the other: the side allocation is
                         // needed until the second call, and the time set with them has to outlive
                         // it.
                         n.set_annotation(annotation_of(SECONDS_3, "c", depth(4)));
                         n.set_comment(std::nullopt);
                         n.set_engine_info(std::nullopt);
                       },
                       annotation_of(SECONDS_3, {}, {}), false},
        AnnotationEdit{"EmptyInfoIsNotStored", [](RecordNode& n) { n.set_engine_info(EngineInfo{}); }, {}, false},
        AnnotationEdit{"InfoOnly", [](RecordNode& n) { n.set_engine_info(depth(7)); },
                       annotation_of({}, {}, depth(7)), true},
        AnnotationEdit{"WholeAnnotationReplaced",
                       [](RecordNode& n) {
                         // The second call replaces rather than merges: the comment and depth 4
                         // vanish because the new annotation leaves them unset, and the side
                         // allocation goes with them.
                         n.set_annotation(annotation_of(SECONDS_3, "c", depth(4)));
                         n.set_annotation(annotation_of(ODD, {}, {}));
                       },
                       annotation_of(ODD, {}, {}), false},
        AnnotationEdit{"EmptyCommentIsKept", [](RecordNode& n) { n.set_comment(""); }, annotation_of({}, "", {}), true},
        // A comment moves between its own allocation and the whole annotation as info comes and goes.
        AnnotationEdit{"CommentKeptWhenInfoCleared",
                       [](RecordNode& n) {
                         n.set_comment("c");
                         n.set_time(ODD);
                         n.set_engine_info(depth(7));
                         n.set_engine_info(std::nullopt);
                       },
                       annotation_of(ODD, "c", {}), true},
        AnnotationEdit{"InfoKeptWhenCommentCleared",
                       [](RecordNode& n) {
                         n.set_comment("c");
                         n.set_engine_info(depth(7));
                         n.set_time(SECONDS_3);
                         n.set_comment(std::nullopt);
                       },
                       annotation_of(SECONDS_3, {}, depth(7)), true},
        AnnotationEdit{"CommentReplacedBesideInfo",
                       [](RecordNode& n) {
                         n.set_annotation(annotation_of(SECONDS_3, "a", depth(4)));
                         n.set_comment("b");
                         n.set_engine_info(std::nullopt);
                         n.set_comment("c");
                       },
                       annotation_of(SECONDS_3, "c", {}), true},
        AnnotationEdit{"EditedInPlace",
                       [](RecordNode& n) {
                         n.set_time(SECONDS_3);
                         // The first append finds no comment and stores "a" as it is; the second
                         // puts a newline before "b". edit_annotation() is called again for the
                         // second append, so the first change must already be in the node.
                         append_comment_line(n.edit_annotation().comment, "a");
                         append_comment_line(n.edit_annotation().comment, "b");
                       },
                       annotation_of(SECONDS_3, "a\nb", {}), true}),
    [](const testing::TestParamInfo<AnnotationEdit>& row) { return std::string(row.param.name); });

// A node whose comment lies in its record's arena cannot be moved out of the record; copies hold
// their comment on their own.
static_assert(!std::is_move_constructible_v<RecordNode> && !std::is_move_assignable_v<RecordNode>);
// Being copyable does not settle the move traits: a type with no declared move operations would
// fall back to its copies and pass them, so the assertion above needs the moves deleted outright.
static_assert(std::is_copy_constructible_v<RecordNode> && std::is_copy_assignable_v<RecordNode>);

TEST(RecordNode, EqualityAndCopiesGoByWhatIsHeldNotWhereItIs) {
  RecordNode in_place(ROOT_RECORD_NODE, usi("7g7f"), annotation_of(SECONDS_3, {}, {}));
  RecordNode edited(ROOT_RECORD_NODE, usi("7g7f"), {});
  // edit_annotation() leaves a side allocation behind even though just the time is set, so the two
  // nodes now hold equal contents in different forms.
  edited.edit_annotation().time = SECONDS_3;
  ASSERT_TRUE(edited.has_side_annotation());
  EXPECT_EQ(in_place, edited);
  edited.edit_annotation().time = ODD;
  EXPECT_NE(in_place, edited);

  // A comment alone, the same comment in the whole annotation, and their copies.
  RecordNode comment_only(ROOT_RECORD_NODE, usi("7g7f"), annotation_of(SECONDS_3, "a long comment, past any inline buffer", {}));
  RecordNode comment_edited(ROOT_RECORD_NODE, usi("7g7f"), annotation_of(SECONDS_3, {}, {}));
  comment_edited.edit_annotation().comment = "a long comment, past any inline buffer";
  EXPECT_EQ(comment_only, comment_edited);
  // Runs the copy checks on both storage forms; a copy that shared its comment with the original
  // would show up once the copy is edited.
  for (const RecordNode* original : {&comment_only, &comment_edited}) {
    RecordNode copy = *original;
    EXPECT_EQ(copy, *original);
    copy.set_comment("changed");
    EXPECT_NE(copy, *original);
    EXPECT_EQ(original->comment(), "a long comment, past any inline buffer");
    copy = *original;
    EXPECT_EQ(copy.annotation(), original->annotation());
  }
  comment_edited.set_engine_info(depth(2));
  EXPECT_NE(comment_only, comment_edited);

  RecordNode terminal(ROOT_RECORD_NODE, SpecialMove{"%TORYO", SpecialKind::Resign, GameResult::WhiteWin},
                      annotation_of({}, "end", {}));
  RecordNode copy = terminal;
  EXPECT_EQ(copy, terminal);
  copy.set_comment("other");
  copy.set_entry(SpecialMove{std::nullopt, SpecialKind::Resign, GameResult::WhiteWin});
  EXPECT_EQ(terminal.comment(), "end");
  EXPECT_EQ(terminal.special()->raw, "%TORYO");
  EXPECT_EQ(terminal.move(), nullptr);
  // An entry is either a move or a special, and the accessor for the other kind returns null.
  copy.set_entry(usi("7g7f"));
  EXPECT_EQ(copy.special(), nullptr);
  EXPECT_EQ(*copy.move(), usi("7g7f"));
  EXPECT_FALSE(RecordNode().has_entry());
}

TEST(ChildList, KeepsOrderAcrossEveryCountAndCopiesDeeply) {
  ChildList list;
  std::vector<RecordNodeId> expected;
  // Twenty ids, 10 to 29, are compared after each insertion, so a fault tied to one size is caught
  // at that size.
  for (RecordNodeId id = 10; id < 30; ++id) {
    list.push_back(id);
    expected.push_back(id);
    ASSERT_EQ(list, expected);
    ASSERT_EQ(list.front(), 10u);
    ASSERT_EQ(list.back(), id);
  }
  ChildList copy = list;
  // Reversing the copy in place must leave the list as it was; reading the copy backwards then
  // gives 10 to 29 again, which also exercises the reverse iterators.
  std::ranges::reverse(copy.ids());
  EXPECT_EQ(list, expected);
  EXPECT_EQ(std::vector<RecordNodeId>(copy.rbegin(), copy.rend()), expected);
  while (!list.empty()) {
    list.pop_back();
    expected.pop_back();
    ASSERT_EQ(list, expected);
  }
  for (RecordNodeId id = 1; id <= 5; ++id) list.push_back(id);
  ChildList moved = std::move(list);
  EXPECT_EQ(moved, (std::vector<RecordNodeId>{1, 2, 3, 4, 5}));
  // The copy still has twenty ids here and takes on five, so the surplus has to go.
  copy = moved;
  EXPECT_EQ(copy, moved);
}

}  // namespace
}  // namespace tavlon
