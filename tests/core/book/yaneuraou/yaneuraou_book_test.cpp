/*
 * Checks lookups in YaneuraOu text books on disk, with the linear scan serving as the reference
 * for the binary search. Keys come from random legal games, are turned into rows and written to a
 * TempFile, and the book is then opened by path. Opening checks the order of the rows up to a
 * limit, and that result decides whether lookup_sfen answers or refuses; validate_full lifts a
 * partial result. Several tests rewrite the file after opening, to see how later readings report
 * content that has changed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/movegen/legal.h"
#include "board/position/position.h"
#include "book/yaneuraou/yaneuraou_book.h"
#include "core/book/temp_file.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

using test::TempFile;

// Distinct position keys (board, side, hands and " 1") from random games, in byte order.
std::vector<std::string> sorted_keys(std::size_t wanted, std::mt19937_64& rng) {
  std::set<std::string> keys;
  while (keys.size() < wanted) {
    Position position;
    for (int ply = 0; ply < 80 && keys.size() < wanted; ++ply) {
      const std::string sfen = position.to_sfen();
      // The move number is cut off and replaced by 1, so one position reached at two plies counts
      // once.
      keys.insert(sfen.substr(0, sfen.rfind(' ')) + " 1");
      const MoveList moves = generate_all_legal_moves(position);
      // A finished game has no moves, and the modulo below would divide by zero.
      if (moves.size() == 0) break;
      position.do_move(position.move32_from_move(moves[rng() % moves.size()]));
    }
  }
  return {keys.begin(), keys.end()};
}

// The key must end in " 1": exactly two characters are dropped before the real ply is added. The
// ply in a row therefore says nothing about its place in the order.
std::string row(const std::string& key, unsigned ply) {
  return format_text("sfen {} {}", key.substr(0, key.size() - 2), ply);
}

// A book of the keys with moves, comments, blank lines and CR LF line ends spread at random.
std::string book_text(const std::vector<std::string>& keys, std::mt19937_64& rng) {
  std::string text = "#YANEURAOU-DB2016 1.00\n";
  for (const std::string& key : keys) {
    // The line end is drawn once per entry, so a single book mixes both kinds.
    const char* end = rng() % 4 == 0 ? "\r\n" : "\n";
    text += row(key, static_cast<unsigned>(rng() % 200)) + end;
    // Before the first move a comment belongs to the entry; those written in the loop below belong
    // to the move above them.
    if (rng() % 3 == 0) text += format_text("# about {}{}", rng() % 100, end);
    // Zero to three moves, so entries without a move occur too.
    const std::size_t moves = rng() % 4;
    for (std::size_t i = 0; i < moves; ++i) {
      text += format_text("7g7f 3c3d {} {} {}{}", static_cast<int>(rng() % 2000) - 1000, rng() % 30, rng() % 9, end);
      if (rng() % 4 == 0) text += format_text("// after move {}{}", i, end);
    }
    if (rng() % 5 == 0) text += end;
  }
  return text;
}

// Puts the whole ordering result into one string, so a test compares state, row count and line
// number at once.
std::string ordering_text(const YaneuraOuOrdering& ordering) {
  if (const auto* sorted = std::get_if<SortedOrdering>(&ordering)) {
    return format_text("sorted {} {}", sorted->checked_rows, sorted->complete);
  }
  if (const auto* unsorted = std::get_if<UnsortedOrdering>(&ordering)) {
    return format_text("unsorted {} {} [{}] [{}]", unsorted->checked_rows, unsorted->line_number,
                       unsorted->previous_sfen, unsorted->current_sfen);
  }
  return "invalid_header";
}

TEST(YaneuraOuBook, BinarySearchFindsWhatTheScanFinds) {
  std::mt19937_64 rng(3);
  // With count 17 there are 77 keys, and keys 1, 3, up to 33 are present, so the later ones all
  // lie behind the book's end. With count 150 there are 210 keys: 60 odd ones from the first 120
  // and the last 90 make exactly 150.
  for (const std::size_t count : {1u, 2u, 3u, 17u, 150u}) {
    const std::vector<std::string> keys = sorted_keys(count + 60, rng);
    // Every other of the first 120 keys stays out of the book, so absent keys fall between, before
    // and after the present ones.
    std::vector<std::string> present;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (i >= 120 || i % 2 == 1) present.push_back(keys[i]);
    }
    // The minimum keeps resize from padding the list with empty keys.
    present.resize(std::min(present.size(), count));
    const TempFile file(book_text(present, rng));
    const YaneuraOuBook book = *YaneuraOuBook::open(file.path());
    // The binary search is allowed only after a complete check, so this has to hold before the
    // lookups mean anything.
    ASSERT_EQ(ordering_text(book.ordering()), format_text("sorted {} true", present.size()));
    for (const std::string& key : keys) {
      const auto sorted = book.lookup_sfen(key);
      const auto scanned = book.lookup_sfen_by_scan(key);
      ASSERT_TRUE(sorted.has_value()) << sorted.error().message();
      ASSERT_TRUE(scanned.has_value()) << scanned.error().message();
      // Equality covers the whole entry, with its moves and comments, and also the case that
      // neither finds one.
      ASSERT_EQ(*sorted, *scanned) << key;
      ASSERT_EQ(sorted->has_value(), std::ranges::contains(present, key)) << key;
    }
  }
}

TEST(YaneuraOuBook, OrderingIsCheckedOnOpeningAndInFull) {
  std::mt19937_64 rng(4);
  const std::vector<std::string> keys = sorted_keys(6, rng);
  std::string down = "#YANEURAOU-DB2016 1.00\n";
  for (const std::size_t i : {0u, 1u, 2u}) down += row(keys[i], 1) + "\n";
  down += "7g7f 3c3d\n// note\n";
  down += row(keys[0], 2) + "\n";  // line 7
  const TempFile unsorted(down);
  EXPECT_EQ(ordering_text(YaneuraOuBook::open(unsorted.path())->ordering()),
            format_text("unsorted 4 7 [{}] [{}]", keys[2], keys[0]));

  // One position at two plies has two equal keys: out of order.
  const TempFile repeated(row(keys[1], 1) + "\n" + row(keys[1], 2) + "\n");
  EXPECT_EQ(ordering_text(YaneuraOuBook::open(repeated.path())->ordering()),
            format_text("unsorted 2 2 [{}] [{}]", keys[1], keys[1]));

  const TempFile header(row(keys[0], 1) + "\n#YANEURAOU-DB2016 2.00\n");
  YaneuraOuBook with_header = *YaneuraOuBook::open(header.path());
  EXPECT_EQ(ordering_text(with_header.ordering()), "invalid_header");
  EXPECT_EQ(with_header.lookup_sfen(keys[0]).error().message(),
            "invalid book format: unsupported yaneuraou book header");
  EXPECT_EQ(with_header.lookup_sfen_by_scan(keys[0]).error().message(),
            "invalid book format: unsupported yaneuraou book header");
}

// With a row limit the check reads on past the last row it counts: only a further row makes it
// partial, whatever lines follow the last counted row.
TEST(YaneuraOuOrdering, OnlyARowPastTheLimitMakesTheCheckPartial) {
  std::mt19937_64 rng(10);
  const std::vector<std::string> keys = sorted_keys(4, rng);
  const TempFile file;
  // The last tail has no line end, so an unfinished final line must not count as a further row
  // either.
  for (const std::string_view tail : {"", "7g7f 3c3d 5\r\n# last note\n\n", "7g7f none"}) {
    // The limit passed below is 3: two and three rows are checked whole, and the fourth makes the
    // result partial without being counted.
    for (const auto& [rows, expected] : {std::pair<std::size_t, std::string_view>{2, "sorted 2 true"},
                                         {3, "sorted 3 true"},
                                         {4, "sorted 3 false"}}) {
      std::string text = "#YANEURAOU-DB2016 1.00\n";
      for (std::size_t i = 0; i < rows; ++i) text += row(keys[i], 1) + "\n2g2f 8c8d\n";
      text += tail;
      file.write(text);
      const BookResult<YaneuraOuOrdering> ordering = validate_ordering(file.path(), 3);
      ASSERT_TRUE(ordering.has_value()) << ordering.error().message();
      EXPECT_EQ(ordering_text(*ordering), expected) << rows << " rows, tail [" << tail << "]";
    }
  }
}

TEST(YaneuraOuBook, OpeningChecksABookOfTheRowLimitWhole) {
  constexpr std::size_t limit = YaneuraOuBook::OPENING_ROW_LIMIT;
  std::mt19937_64 rng(5);
  const std::vector<std::string> keys = sorted_keys(limit + 1, rng);
  std::string text;
  // Exactly as many rows as opening will check, each with one move that the lookup can count.
  for (std::size_t i = 0; i < limit; ++i) text += row(keys[i], 1) + "\n7g7f none\n";
  const TempFile whole(text);
  const YaneuraOuBook checked = *YaneuraOuBook::open(whole.path());
  EXPECT_EQ(ordering_text(checked.ordering()), format_text("sorted {} true", limit));
  EXPECT_EQ((*checked.lookup_sfen(keys[limit - 1]))->moves.size(), 1u);

  const TempFile longer(text + row(keys[limit], 1) + "\n7g7f none\n");
  YaneuraOuBook book = *YaneuraOuBook::open(longer.path());
  EXPECT_EQ(ordering_text(book.ordering()), format_text("sorted {} false", limit));
  // Key 5 lies well inside the checked part, yet it is refused: a partial check rules out the
  // binary search for the whole book.
  EXPECT_EQ(book.lookup_sfen(keys[5]).error().message(),
            "unsupported feature: yaneuraou db ordering was only partially validated; call validate_full or use "
            "lookup_sfen_by_scan");
  EXPECT_TRUE(book.lookup_sfen_by_scan(keys[limit])->has_value());
  // The full check also updates the book itself, which is why the lookup of the last key succeeds
  // afterwards.
  EXPECT_EQ(ordering_text(*book.validate_full()), format_text("sorted {} true", limit + 1));
  EXPECT_EQ((*book.lookup_sfen(keys[limit]))->moves.size(), 1u);
}

// One line deep in a sorted book is spoilt after opening (same length, so the stored size holds).
// Every reading that meets it names the line of the file, whichever offset it started from.
TEST(YaneuraOuBook, ABadLineIsNamedByItsLineInTheFile) {
  // Opening has to check all 600 rows; with a partial check lookup_sfen would refuse and never
  // reach the bad line.
  constexpr std::size_t entries = 600;
  constexpr std::size_t target = 500;
  constexpr std::size_t lines_per_entry = 4;
  std::mt19937_64 rng(11);
  const std::vector<std::string> keys = sorted_keys(entries, rng);
  std::vector<std::string> lines = {"#YANEURAOU-DB2016 1.00"};
  for (std::size_t i = 0; i < entries; ++i) {
    lines.insert(lines.end(), {row(keys[i], static_cast<unsigned>(i % 90)), "# note", "7g7f 3c3d 10 5 2", "2g2f 8c8d -3 1 1"});
  }
  const std::string& target_row = lines[1 + target * lines_per_entry];
  // The first search skips "sfen " and finds the end of the board, the second the end of the side
  // to move. Hands and ply are cut off, which makes the row invalid.
  const std::string side_only = target_row.substr(0, target_row.find(' ', target_row.find(' ', 5) + 1));
  struct BadLine {
    std::size_t line_in_entry;  // 0 for the row
    std::string text;           // padded to the length of the line it replaces
    std::string message;
    bool checked_by_validation;  // move lines are not parsed when the ordering is checked
  };
  const std::vector<BadLine> cases = {
      {2, "7g7x 3c3d 10 5 2", "invalid move: 7g7x", false},
      {3, "2g2f            ", "missing ponder move", false},
      {2, "7g7f 3c3d 1x 5 2", "invalid score: invalid digit found in string", false},
      {1, "# \x82\xa0te",
       "invalid utf-8: invalid utf-8 sequence of 1 bytes from index 2; CP932 / Shift_JIS input is not supported", true},
      {0, side_only + std::string(target_row.size() - side_only.size(), ' '), "invalid sfen", true},
  };
  for (const BadLine& bad : cases) {
    // The two line ends shift the byte offsets but not the line numbers, so the message must stay
    // the same.
    for (const std::string_view line_end : {"\n", "\r\n"}) {
      const std::size_t index = 1 + target * lines_per_entry + bad.line_in_entry;
      // A line of another length would change the file size and so test something else.
      ASSERT_EQ(bad.text.size(), lines[index].size());
      std::string clean;
      std::string spoilt;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        clean += lines[i] + std::string(line_end);
        spoilt += (i == index ? bad.text : lines[i]) + std::string(line_end);
      }
      const TempFile file(clean);
      // The order matters: opening checks the clean text and finds it sorted, and the bad line is
      // written only then. The book keeps its path and its result, so the readings below meet the
      // bad line.
      YaneuraOuBook book = *YaneuraOuBook::open(file.path());
      file.write(spoilt);
      const std::string expected = format_text("invalid data: line {}: {}", index + 1, bad.message);
      SCOPED_TRACE(expected + (line_end.size() == 2 ? " (CR LF)" : " (LF)"));
      // The entry before a bad row reads up to it; every other bad line is in the target entry.
      const std::string& query = keys[bad.line_in_entry == 0 ? target - 1 : target];
      EXPECT_EQ(book.lookup_sfen(query).error().message(), expected);
      EXPECT_EQ(book.lookup_sfen_by_scan(query).error().message(), expected);
      const BookResult<YaneuraOuOrdering> full = book.validate_full();
      // A bad move line does not hinder the check of the order, while broken encoding or a bad row
      // stops it with the same message as the lookups.
      if (bad.checked_by_validation) {
        EXPECT_EQ(full.error().message(), expected);
      } else {
        EXPECT_TRUE(full.has_value());
      }
      // The probes of other lookups that meet the line name it alike.
      for (const std::string& key : keys) {
        // Many lookups never touch the bad line and succeed. Those that fail must give this
        // message, so a failed full check may not turn into a refusal to search.
        const auto found = book.lookup_sfen(key);
        if (!found) {
          EXPECT_EQ(found.error().message(), expected) << key;
        }
      }
    }
  }
}

TEST(YaneuraOuBook, UnsortedBooksRefuseTheBinarySearchButScanUpToABadLine) {
  std::mt19937_64 rng(6);
  const std::vector<std::string> keys = sorted_keys(3, rng);
  const TempFile file(row(keys[1], 1) + "\n7g7f 3c3d 5\n" + row(keys[0], 1) + "\n7g7f\n" + row(keys[2], 1) + "\n");
  const YaneuraOuBook book = *YaneuraOuBook::open(file.path());
  // The query is not even a valid key, but the answer is about the order: that is checked before
  // the key is parsed.
  EXPECT_EQ(book.lookup_sfen("not an sfen").error().message(),
            "unsupported feature: yaneuraou db is not sorted; use lookup_sfen_by_scan");
  const auto first = book.lookup_sfen_by_scan(keys[1]);
  ASSERT_TRUE(first.has_value() && first->has_value());
  EXPECT_EQ((*first)->moves.at(0).score, 5);
  EXPECT_EQ(book.lookup_sfen_by_scan(keys[2]).error().message(), "invalid data: line 4: missing ponder move");
  EXPECT_EQ(book.lookup_sfen_by_scan("9/9 b").error().message(), "invalid data: invalid sfen");
}

TEST(YaneuraOuBook, EntriesCollectMovesAndComments) {
  std::mt19937_64 rng(8);
  const std::vector<std::string> keys = sorted_keys(2, rng);
  // Both kinds of comment mark are used: the note before the move goes to the entry, the two
  // others to the move. The text on the move line keeps its leading space, the one on a line of
  // its own does not.
  const TempFile file(row(keys[0], 37) + "\n#entry note\n2g2f 8c8d 12 3 4 // own\n// more\n" + row(keys[1], 1) + "\n");
  const YaneuraOuBook book = *YaneuraOuBook::open(file.path());
  // The first star takes the value out of the result, the second out of the optional; both must be
  // present.
  const YaneuraOuBookEntry entry = **book.lookup_sfen(keys[0]);
  EXPECT_EQ(entry.sfen, keys[0]);
  // The ply of the row is kept here, while the key in sfen ends in 1.
  EXPECT_EQ(entry.min_ply, 37u);
  EXPECT_EQ(entry.comment, "entry note");
  ASSERT_EQ(entry.moves.size(), 1u);
  EXPECT_EQ(entry.moves[0].comment, " own\nmore");
  EXPECT_EQ(entry.moves[0].count, 4u);
}

TEST(YaneuraOuBook, MissingFilesAreIoErrors) {
  const BookResult<YaneuraOuBook> book = YaneuraOuBook::open("/nonexistent/tavlon/book.db");
  ASSERT_FALSE(book.has_value());
  // The text ends with the error number of the system, 2 for a file that does not exist.
  EXPECT_EQ(book.error().message(), "io error: No such file or directory (os error 2)");
}

// Mutated books: opening, full validation and both lookups end in an answer or a message.
TEST(YaneuraOuFuzz, MutatedBooksNeverCrash) {
  std::mt19937_64 rng(9);
  const std::vector<std::string> keys = sorted_keys(40, rng);
  const TempFile file;
  for (int round = 0; round < 300; ++round) {
    // Takes the first 1 to 40 keys, so the end iterator reaches the end of the 40 keys at most.
    std::string text = book_text(std::vector<std::string>(keys.begin(), keys.begin() + 1 + rng() % 40), rng);
    const int edits = 1 + static_cast<int>(rng() % 6);
    // A cut at position 0 leaves an empty text, from which no position could be drawn; an empty
    // file is still opened below.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t pos = rng() % text.size();
      switch (rng() % 4) {
        case 0: text[pos] = static_cast<char>(rng()); break;
        case 1: text.erase(pos, 1 + rng() % 20); break;
        // The literal has seven characters, and index 7 picks its terminator, so zero bytes are
        // inserted as well.
        case 2: text.insert(pos, std::string(1 + rng() % 3, "\n\r \xFF\xE3#/"[rng() % 8])); break;
        default: text.resize(pos); break;
      }
    }
    file.write(text);
    BookResult<YaneuraOuBook> book = YaneuraOuBook::open(file.path());
    if (!book) continue;
    // The file is halved only when the full check gave a result, whether sorted or not. The book
    // then remembers more bytes than the file has.
    if (book->validate_full() && rng() % 2 == 0) file.write(text.substr(0, text.size() / 2));  // stale size
    for (int query = 0; query < 5; ++query) {
      const std::string& key = keys[rng() % keys.size()];
      const auto sorted = book->lookup_sfen(key);
      const auto scanned = book->lookup_sfen_by_scan(key);
      // Sorted and scanned answers are not compared here, since a damaged book may allow one and
      // refuse the other; an error only has to carry a text.
      EXPECT_TRUE(sorted || !sorted.error().message().empty());
      EXPECT_TRUE(scanned || !scanned.error().message().empty());
    }
  }
}

}  // namespace
}  // namespace tavlon
