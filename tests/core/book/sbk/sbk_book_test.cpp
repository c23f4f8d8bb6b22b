/*
 * These tests write small SBK books to a temporary file, open them and look states up by position,
 * id, index or SFEN. On opening, positions spread through the state graph: a state with an SFEN
 * uses it, the first state otherwise gets the start position, and other states get theirs from a
 * move that leads to them. A state that is not reached has no position, and its lookup gives
 * nothing without being an error. Entries are read from the file at lookup time, so the file must
 * outlive the lookups.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <format>
#include <random>
#include <string>

#include "book/sbk/sbk_book.h"
#include "core/book/sbk/sbk_encoder.h"
#include "core/book/temp_file.h"
#include "support/positions.h"

namespace tavlon {
namespace {

using test_positions::START;

using test::encode_book;
using test::sbk_word;
using test::SbkMoveSpec;
using test::SbkStateSpec;
using test::TempFile;

constexpr std::string_view AFTER_7G7F = "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2";

SbkMoveSpec to(std::string_view usi, std::int32_t next) { return SbkMoveSpec{sbk_word(usi), next, {}, {}}; }

BookResult<SbkBook> open_states(const TempFile& file, const std::vector<SbkStateSpec>& states,
                                const SbkProgressCallback* progress = nullptr) {
  // The file is overwritten on each call, so a book opened earlier on the same TempFile would read
  // the new bytes.
  file.write(encode_book(states));
  return SbkBook::open(file.path(), progress);
}

// A lookup has three outcomes, and each gets its own text: the message of a failure, "none" for a
// missing entry, or the SFEN of the entry found.
std::string sfen_of(const SbkBook::Lookup& lookup) {
  if (!lookup) return lookup.error().message();
  return *lookup ? (*lookup)->sfen : "none";
}

TEST(SbkBook, AStateWithoutSfenIsTheStartPosition) {
  const TempFile file;
  const SbkBook book = *open_states(file, {SbkStateSpec{.id = 1}});
  EXPECT_EQ(book.size(), 1u);
  EXPECT_EQ(sfen_of(book.lookup_position(Position())), START);
  EXPECT_EQ(sfen_of(book.lookup_state_id(1)), START);
}

TEST(SbkBook, ChildrenTakeThePositionAfterTheirMove) {
  const TempFile file;
  const std::string late = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 40";
  // State 1 has no SFEN and is first, so it becomes the start position and 7g7f gives state 2 its
  // own. State 4 begins a second tree at move 40, which is why state 5 is expected at move 41.
  // States 3 and 6 stay without a position because the moves naming them cannot be played.
  const SbkBook book = *open_states(file, {
      SbkStateSpec{.id = 1, .moves = {to("7g7f", 2), to("2g2f", 99), SbkMoveSpec{0x7077, 3, {}, {}}}},
      SbkStateSpec{.id = 2},
      SbkStateSpec{.id = 3},  // reached only by an undecodable word
      SbkStateSpec{.id = 4, .sfen = late, .moves = {to("2g2f", 5), to("5a5b", 6)}},
      SbkStateSpec{.id = 5},
      SbkStateSpec{.id = 6},  // reached only by a move of the side not to move
  });
  EXPECT_EQ(sfen_of(book.lookup_state_id(2)), AFTER_7G7F);
  EXPECT_EQ(sfen_of(book.lookup_state_id(4)), late);
  EXPECT_EQ(sfen_of(book.lookup_state_id(5)), "lnsgkgsnl/1r5b1/ppppppppp/9/9/7P1/PPPPPPP1P/1B5R1/LNSGKGSNL w - 41");
  EXPECT_EQ(sfen_of(book.lookup_state_id(3)), "none");
  // Indexes count from zero in file order, so index 5 is the state with id 6.
  EXPECT_EQ(sfen_of(book.lookup_state_index(5)), "none");
  EXPECT_EQ(book.diagnostics().unresolved_next_states, 2u);
  const SbkEntry root = **book.lookup_state_index(0);
  EXPECT_EQ(root.moves.size(), 2u);  // the undecodable word is left out
  EXPECT_EQ(sfen_of(book.child_entry(root, 0)), AFTER_7G7F);
  EXPECT_EQ(sfen_of(book.child_entry(root, 1)), "none");  // unknown id
  // A move index past the end gives no entry, just as an unknown id does, and not an error.
  EXPECT_EQ(sfen_of(book.child_entry(root, 2)), "none");
  EXPECT_EQ(sfen_of(book.lookup_state_id(-1)), "none");
}

TEST(SbkBook, EqualPositionsKeepTheStateVisitedFirst) {
  const TempFile file;
  // State 3 holds the position that state 2 reaches by 7g7f, with move number 9 in place of 2. The
  // number plays no part in the comparison, so the two count as duplicates.
  const SbkBook book = *open_states(file, {
      SbkStateSpec{.id = 1, .moves = {to("7g7f", 2)}},
      SbkStateSpec{.id = 2},
      SbkStateSpec{.id = 3, .sfen = std::string(AFTER_7G7F.substr(0, AFTER_7G7F.size() - 1)) + "9"},
  });
  EXPECT_EQ(book.size(), 2u);
  EXPECT_EQ(book.diagnostics().duplicate_positions, 1u);
  Position after = *Position::from_sfen(AFTER_7G7F);
  EXPECT_EQ((*book.lookup_position(after))->state_index, 1u);
  // Losing the position lookup does not remove the state: by index it is still found, with its own
  // SFEN.
  EXPECT_EQ((*book.lookup_state_index(2))->state_index, 2u);
  EXPECT_EQ((*book.lookup_state_index(2))->sfen.back(), '9');
}

TEST(SbkBook, ProgressIsReportedOncePerVisitedStateAndCanCancel) {
  const TempFile file;
  const std::vector<SbkStateSpec> states = {SbkStateSpec{.id = 1, .moves = {to("7g7f", 2)}}, SbkStateSpec{.id = 2},
                                            SbkStateSpec{.id = 3}};
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
  const SbkProgressCallback record = [&](const SbkOpenProgress& progress) {
    calls.emplace_back(progress.indexed_states, progress.total_states);
    return true;
  };
  ASSERT_TRUE(open_states(file, states, &record).has_value());
  // State 3 has neither an SFEN nor a move leading to it, so it is not visited and the count ends
  // at 2 of 3.
  EXPECT_EQ(calls, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 3}, {2, 3}}));
  const SbkProgressCallback cancel = [](const SbkOpenProgress&) { return false; };
  EXPECT_EQ(open_states(file, states, &cancel).error().message(), "book operation cancelled");
}

TEST(SbkBook, OpeningFailures) {
  const TempFile file;
  EXPECT_EQ(open_states(file, {}).error().message(), "invalid book format: sbk contains no states");
  // The number in the messages about encoding below is the state's index and not its id: the state
  // with id 2 is reported as state 1.
  EXPECT_EQ(open_states(file, {SbkStateSpec{.sfen = "9/9/9 b - 1"}}).error().message(),
            "invalid data: invalid sbk state SFEN: invalid square");
  // Positions read from the file are untrusted: no king, or more pieces than 32 bytes hold.
  EXPECT_EQ(open_states(file, {SbkStateSpec{.sfen = "9/9/9/9/9/9/9/9/4K4 b - 1"}}).error().message(),
            "invalid data: sbk state 0: position cannot be encoded in 32 bytes: no White king");
  EXPECT_TRUE(open_states(file, {SbkStateSpec{.sfen = "4k4/9/9/9/9/9/9/9/4K4 b 19P 1"}})
                  .error()
                  .message()
                  .starts_with("invalid data: sbk state 0: position cannot be encoded in 32 bytes"));
  // A move that takes the king of the side not to move leaves a position without it.
  EXPECT_EQ(open_states(file, {SbkStateSpec{.id = 1, .sfen = "4k4/4R4/9/9/9/9/9/9/4K4 b - 1", .moves = {to("5b5a", 2)}},
                               SbkStateSpec{.id = 2}})
                .error()
                .message(),
            "invalid data: sbk state 1: position cannot be encoded in 32 bytes: no White king");
  // The expected text is the system's wording for error 2, so it holds on POSIX systems.
  EXPECT_EQ(SbkBook::open("/nonexistent/tavlon.sbk").error().message(), "io error: No such file or directory (os error 2)");
}

TEST(SbkBook, LookupsReadTheFileAgain) {
  // The temporary file goes out of scope when the lambda returns, while the book lives on. Its
  // size is still known from memory, but reading an entry needs the file.
  const SbkBook book = [] {
    const TempFile file;
    return *open_states(file, {SbkStateSpec{.id = 1}});
  }();
  EXPECT_EQ(book.size(), 1u);
  EXPECT_EQ(book.lookup_state_index(0).error().message().substr(0, 10), "io error: ");
  // The SFEN is parsed before the file is needed, so the answer is a parse error even though the
  // file is gone; "n" is a valid piece letter and "o" is the first that is not.
  EXPECT_EQ(sfen_of(book.lookup_sfen("not an sfen")), "invalid data: invalid piece: 'o'");
}

// Random state graphs, then random and mutated bytes: opening and every lookup end in an answer
// or a message.
TEST(SbkFuzz, RandomAndMutatedBooksNeverCrash) {
  std::mt19937_64 rng(10);
  const char* words[] = {"7g7f", "3c3d", "2g2f", "8c8d", "P*5e", "8h2b+", "5a5b", "1a1b"};
  const char* sfens[] = {"", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 3", "9/9/9/9/9/9/9/9/4K4 b - 1",
                         "4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L18P 9", "x"};
  const TempFile file;
  int opened = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<SbkStateSpec> states(1 + rng() % 8);
    for (SbkStateSpec& state : states) {
      // Ids run from -1 to 8 and a quarter of the states have none, so duplicate, negative and
      // missing ids all occur.
      if (rng() % 4 != 0) state.id = static_cast<std::int32_t>(rng() % 10) - 1;
      if (rng() % 5 == 0) state.sfen = sfens[rng() % std::size(sfens)];
      for (std::size_t m = rng() % 4; m > 0; --m) {
        state.moves.push_back(to(words[rng() % std::size(words)], static_cast<std::int32_t>(rng() % 10)));
      }
    }
    std::string bytes = encode_book(states, "author");
    // Even rounds keep a well-formed encoding and test the state graph; odd rounds overwrite,
    // delete or insert bytes and test the decoder as well.
    if (round % 2 == 1) {
      for (int e = 1 + static_cast<int>(rng() % 4); e > 0 && !bytes.empty(); --e) {
        const std::size_t pos = rng() % bytes.size();
        switch (rng() % 3) {
          case 0: bytes[pos] = static_cast<char>(rng()); break;
          case 1: bytes.erase(pos, 1 + rng() % 4); break;
          default: bytes.insert(pos, 1, static_cast<char>(rng())); break;
        }
      }
    }
    file.write(bytes);
    const BookResult<SbkBook> book = SbkBook::open(file.path());
    if (!book) {
      EXPECT_FALSE(book.error().message().empty());
      continue;
    }
    ++opened;
    // An unmutated book has at most eight states, so index 8 is past its end.
    for (std::uint64_t index = 0; index < 9; ++index) {
      const SbkBook::Lookup entry = book->lookup_state_index(index);
      EXPECT_TRUE(entry || !entry.error().message().empty());
      if (entry && *entry) {
        // The bound is inclusive on purpose, so one move index past the end is tried too.
        for (std::uint64_t move = 0; move <= (*entry)->moves.size(); ++move) (void)book->child_entry(**entry, move);
        // An SFEN that the book hands out must be accepted by its own lookup, whether or not that
        // finds an entry.
        EXPECT_TRUE(book->lookup_sfen((*entry)->sfen).has_value());
      }
    }
  }
  // Without this floor the test could pass with hardly any book opened and the lookups left
  // unused.
  EXPECT_GT(opened, 50);
}

}  // namespace
}  // namespace tavlon
