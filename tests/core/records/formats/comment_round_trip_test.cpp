#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/records/formats/record_samples.h"
#include "core/records/formats/text_formats.h"

namespace tavlon {
namespace {

using test_records::line_record;
using test_records::TEXT_FORMATS;
using test_records::TextFormat;

struct CommentCase {
  std::string comment;
  // What KIF and KI2 read back, which drop the leading marks of comment lines, and what CSA and
  // JKF read back.
  std::optional<std::string> kif_reads;
  std::optional<std::string> csa_reads;
  friend void PrintTo(const CommentCase& c, std::ostream* os) { *os << testing::PrintToString(c.comment); }
};

// The comment on the root, on the first move and on the main line's terminal.
Record commented_record(const std::string& comment) {
  Record record = line_record(std::nullopt, {"7g7f", "3c3d"});
  record.set_initial_comment(comment);
  record.node(record.main_line_ids().front()).set_comment(comment);
  NodeAnnotation annotation;
  annotation.comment = comment;
  EXPECT_TRUE(record.set_main_terminal(SpecialMove{std::nullopt, SpecialKind::Resign, GameResult::WhiteWin}, annotation));
  return record;
}

class CommentRoundTrip : public testing::TestWithParam<CommentCase> {};

// Each format reads back what it holds of the comment, and writing that again gives the same text.
TEST_P(CommentRoundTrip, ReadsBackAsWritten) {
  const Record record = commented_record(GetParam().comment);
  for (const TextFormat& format : TEXT_FORMATS) {
    SCOPED_TRACE(format.name);
    const auto text = format.write(record);
    ASSERT_TRUE(text.has_value()) << text.error();
    const auto again = format.read(*text);
    ASSERT_TRUE(again.has_value()) << again.error() << "\n" << *text;
    const std::optional<std::string>& expected = format.name.starts_with('K') ? GetParam().kif_reads : GetParam().csa_reads;
    const RecordNode& first = again->node(again->main_line_ids().front());
    EXPECT_EQ(again->node(ROOT_RECORD_NODE).comment(), expected) << *text;
    EXPECT_EQ(first.comment(), expected) << *text;
    EXPECT_EQ(first.engine_info(), std::nullopt) << *text;
    ASSERT_NE(again->node(again->main_line_last()).special(), nullptr) << *text;
    EXPECT_EQ(again->node(again->main_line_last()).comment(), expected) << *text;
    EXPECT_EQ(format.write(*again), text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Comments, CommentRoundTrip,
    testing::Values(
        // A lone CR and a CRLF break the line in every format; blank lines are dropped.
        CommentCase{"a\rb", "a\nb", "a\nb"}, CommentCase{"a\r\nb", "a\nb", "a\nb"},
        CommentCase{"a\r\r\n\rb\r", "a\nb", "a\nb"}, CommentCase{" a \r b ", "a\nb", "a\nb"},
        // KIF and KI2 drop leading marks and the white space among them; CSA and JKF keep them.
        CommentCase{"*note", "note", "*note"}, CommentCase{"* * x", "x", "* * x"}, CommentCase{"'quoted", "quoted", "'quoted"},
        CommentCase{"*' *'x y", "x y", "*' *'x y"}, CommentCase{"x\r*y\n'z", "x\ny\nz", "x\n*y\n'z"},
        CommentCase{"* *", std::nullopt, "* *"}, CommentCase{"a\n**", "a", "a\n**"},
        // Lines that would read as an evaluation or an engine line stay comments.
        CommentCase{"*評価値=5", "評価値=5", "*評価値=5"}, CommentCase{"** 100 7g7f", "100 7g7f", "** 100 7g7f"},
        CommentCase{"**評価値=5", "評価値=5", "**評価値=5"}, CommentCase{"評価値=5", "評価値=5", "評価値=5"}));

struct NoteCase {
  std::string comment;
  std::optional<std::string> kif_reads;
  std::optional<std::string> csa_reads;
  friend void PrintTo(const NoteCase& c, std::ostream* os) { *os << testing::PrintToString(c.comment); }
};

class HeaderCommentRoundTrip : public testing::TestWithParam<NoteCase> {};

// KIF and KI2 write the record's own comment as 備考 lines, broken where a reader breaks them;
// CSA escapes it onto one $NOTE line and JKF keeps it whole.
TEST_P(HeaderCommentRoundTrip, ReadsBackAsWritten) {
  Record record = *Record::create(std::nullopt);
  record.metadata().set(RecordMetadataKey::Comment, GetParam().comment);
  for (const TextFormat& format : TEXT_FORMATS) {
    SCOPED_TRACE(format.name);
    const auto text = format.write(record);
    ASSERT_TRUE(text.has_value()) << text.error();
    const auto again = format.read(*text);
    ASSERT_TRUE(again.has_value()) << again.error();
    const std::optional<std::string>& expected = format.name.starts_with('K') ? GetParam().kif_reads : GetParam().csa_reads;
    EXPECT_EQ(again->metadata().get(RecordMetadataKey::Comment), expected) << *text;
    EXPECT_EQ(format.write(*again), text);
  }
}

INSTANTIATE_TEST_SUITE_P(Notes, HeaderCommentRoundTrip,
                         testing::Values(NoteCase{"a\rb", "a\nb", "a\rb"}, NoteCase{"a\r\n\nb", "a\nb", "a\r\n\nb"},
                                         NoteCase{"*a\n b", "*a\nb", "*a\n b"}));

}  // namespace
}  // namespace tavlon
