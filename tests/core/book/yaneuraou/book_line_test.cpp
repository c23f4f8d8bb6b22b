/*
 * Checks how a single line of a YaneuraOu text book is decoded, classified and reported when it is
 * bad. classify runs the two steps in their required order, decode_book_line on the raw bytes and
 * parse_book_line on the resulting text, and flattens the outcome into a string that a table can
 * compare. Two smaller tests cover keys parsed for a query and the place where an entry stores its
 * comments.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "book/yaneuraou/book_line.h"

namespace tavlon {
namespace {

// A key is board, side to move, hands and a final 1, whatever ply the row names.
constexpr std::string_view START_KEY = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// What a line became, as one comparable text.
std::string classify(std::uint64_t line_number, std::string_view raw) {
  const BookResult<std::string_view> text = decode_book_line(line_number, raw);
  if (!text) return "error: " + text.error().message();
  const BookResult<YaneuraOuLine> line = parse_book_line(line_number, *text);
  if (!line) return "error: " + line.error().message();
  // The lambda needs its explicit return type: std::visit wants the same type from each
  // alternative, and "empty" alone would give a const char*.
  return std::visit(
      [](const auto& value) -> std::string {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, EmptyLine>) return "empty";
        if constexpr (std::is_same_v<T, HeaderLine>) return "header";
        if constexpr (std::is_same_v<T, CommentLine>) return "comment [" + std::string(value.text) + "]";
        if constexpr (std::is_same_v<T, SfenKey>) return "sfen [" + value.key + "] " + std::to_string(value.ply);
        if constexpr (std::is_same_v<T, YaneuraOuBookMove>) {
          // An absent number prints as "-", which keeps it apart from a stored 0.
          auto number = [](const auto& n) { return n ? std::to_string(*n) : std::string("-"); };
          return "move " + value.move.to_usi() + " " + value.ponder.to_usi() + " " + number(value.score) + " " +
                 number(value.depth) + " " + number(value.count) + " [" + value.comment + "]";
        }
      },
      *line);
}

TEST(YaneuraOuLine, DecodesAndClassifiesEachKindOfLine) {
  // Dropping the last two characters takes off " 1", so that each case can add its own ply or
  // none.
  const std::string start_row = "sfen " + std::string(START_KEY.substr(0, START_KEY.size() - 2));
  struct Case {
    std::uint64_t line;
    std::string raw;
    std::string expected;
  };
  // A ply that is missing or unreadable becomes 0, and the key ends in 1 regardless. Score, depth
  // and count are read by position, so "// remark" straight after the ponder move is taken for a
  // score and fails. A comment after // on a move line keeps its leading space, while a comment
  // line is trimmed. Decoding sees the line end: E3 81 before a newline is a broken sequence of 2
  // bytes, but at the end of the input it is merely incomplete. In "7g7f \xFF" the bad byte
  // follows five good ones, hence index 5.
  const Case cases[] = {
      {1, "\xEF\xBB\xBF#YANEURAOU-DB2016 1.00\r\n", "header"},
      // The byte-order mark is removed on line 1 only.
      {2, "\xEF\xBB\xBF#YANEURAOU-DB2016 1.00\n", "error: invalid data: line 2: invalid move: \xEF\xBB\xBF#YANEURAOU-DB2016"},
      {1, "#YANEURAOU-DB2016 1.01\n", "error: invalid book format: unsupported yaneuraou book header"},
      {1, "#YANEURAOU-DB2016\n", "error: invalid book format: unsupported yaneuraou book header"},
      {3, "  \t\r\n", "empty"},
      {3, "# note  \n", "comment [note]"},
      {3, "//  remark\n", "comment [remark]"},
      {3, start_row + " 37\n", "sfen [" + std::string(START_KEY) + "] 37"},
      {3, start_row + "\n", "sfen [" + std::string(START_KEY) + "] 0"},
      {3, start_row + " x\n", "sfen [" + std::string(START_KEY) + "] 0"},
      {3, start_row + " +5 extra\n", "sfen [" + std::string(START_KEY) + "] 5"},
      {4, "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b\n", "error: invalid data: line 4: invalid sfen"},
      {4, "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNX b - 1\n",
       "error: invalid data: line 4: invalid sfen: invalid piece: 'X'"},
      {4, "sfen\tlnsgkgsnl b - 1\n", "error: invalid data: line 4: invalid move: sfen"},
      {5, "7g7f 3c3d\n", "move 7g7f 3c3d - - - []"},
      {5, "7g7f None none None none\n", "move 7g7f none - - - []"},
      {5, "7g7f 3c3d +12 +0 +7 // a word\n", "move 7g7f 3c3d 12 0 7 [ a word]"},
      {5, "7g7f 3c3d -12 3 7 #tag\n", "move 7g7f 3c3d -12 3 7 [tag]"},
      {5, "7g7f 3c3d 1 2 3   plain  words \n", "move 7g7f 3c3d 1 2 3 [plain  words]"},
      {5, "7g7f 3c3d // remark\n", "error: invalid data: line 5: invalid score: invalid digit found in string"},
      {5, "7g7f 3c3d 0 -1\n", "error: invalid data: line 5: invalid depth: invalid digit found in string"},
      {5, "7g7f 3c3d 99999999999\n", "error: invalid data: line 5: invalid score: number too large to fit in target type"},
      {5, "7g7f 3c3d -99999999999\n", "error: invalid data: line 5: invalid score: number too small to fit in target type"},
      {5, "7g7f 3c3d 0 0 -\n", "error: invalid data: line 5: invalid count: invalid digit found in string"},
      {5, "7g7f\n", "error: invalid data: line 5: missing ponder move"},
      {5, "7z7f 3c3d\n", "error: invalid data: line 5: invalid move: 7z7f"},
      {5, "7g7f 3c3z\n", "error: invalid data: line 5: invalid ponder move: 3c3z"},
      {5, "resign none\n", "move resign none - - - []"},
      {6, "7g7f \xFF\n",
       "error: invalid data: line 6: invalid utf-8: invalid utf-8 sequence of 1 bytes from index 5; CP932 / "
       "Shift_JIS input is not supported"},
      {6, "ab\xE3\x81\n",
       "error: invalid data: line 6: invalid utf-8: invalid utf-8 sequence of 2 bytes from index 2; CP932 / "
       "Shift_JIS input is not supported"},
      {6, "ab\xE3\x81",
       "error: invalid data: line 6: invalid utf-8: incomplete utf-8 byte sequence from index 2; CP932 / "
       "Shift_JIS input is not supported"},
  };
  for (const Case& c : cases) EXPECT_EQ(classify(c.line, c.raw), c.expected) << c.raw;
}

// Line number 0 stands for a key that comes from a caller and not from a file, so the message
// names no line.
TEST(YaneuraOuLine, QueriesCarryNoLinePrefix) {
  EXPECT_EQ(parse_sfen_key(0, "9/9 b").error().message(), "invalid data: invalid sfen");
  EXPECT_EQ(parse_sfen_key(0, START_KEY)->key, START_KEY);
  // Ply 40 is replaced by 1, so a query matches whatever ply it carries.
  EXPECT_EQ(parse_sfen_key(0, "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 40")->key, START_KEY);
}

TEST(YaneuraOuEntry, CommentsGoToTheLastMoveOrTheEntry) {
  YaneuraOuBookEntry entry;
  entry.append_comment("opening");
  // An empty comment adds nothing, not even a line break, as the expected "opening\nsecond" shows.
  entry.append_comment("");
  entry.append_comment("second");
  // From here on the entry has a move, so the next comment joins that move's own text after a line
  // break.
  entry.moves.emplace_back().comment = "own";
  entry.append_comment("after");
  EXPECT_EQ(entry.comment, "opening\nsecond");
  EXPECT_EQ(entry.moves.back().comment, "own\nafter");
}

}  // namespace
}  // namespace tavlon
