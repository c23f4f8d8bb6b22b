/*
 * Writes records as KIF and KI2, reads the text back and compares the described trees, so writer
 * and reader are checked against each other. Random games with nested variations, comments and
 * terminal entries come from RandomRecordBuilder, restricted for each format to what it can carry.
 * Known losses are applied to the expected side before comparing: renamed terminal kinds for KIF,
 * and times for KI2. A last test builds games of up to 500 plies itself, to reach branch points
 * far back in a line.
 */
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>
#include <string>

#include "records/formats/kif/ki2_reader.h"
#include "records/formats/kif/ki2_writer.h"
#include "records/formats/kif/kif_reader.h"
#include "records/formats/kif/kif_writer.h"
#include "core/records/formats/kif/kif_test_records.h"

namespace tavlon {
namespace {

using test_kif::describe;
using test_kif::same_kind;

// The KIF terminal words map 詰み onto 投了 and know no word for a draw by agreement.
SpecialMoveKind as_kif_reads(const SpecialMoveKind& kind) {
  if (kind.tag == SpecialKind::Mate) return SpecialKind::Resign;
  // A word the reader does not know comes back as an unknown kind that keeps the word as its name,
  // so the name has to match as well.
  if (kind.tag == SpecialKind::Draw) return SpecialMoveKind::unknown("引き分け");
  return kind;
}

std::vector<SpecialMoveKind> every_kind() {
  std::vector<SpecialMoveKind> kinds;
  // Casts the values 0 to 14. The bound is written by hand, so a kind numbered 15 or above is not
  // drawn until it is raised.
  for (uint8_t k = 0; k < 15; ++k) kinds.emplace_back(static_cast<SpecialKind>(k));
  kinds.push_back(SpecialMoveKind::unknown("封じ手"));
  return kinds;
}

// The kinds a KI2 result line names when read back.
std::vector<SpecialMoveKind> ki2_kinds() {
  return {SpecialKind::Interrupt, SpecialKind::Resign, SpecialKind::MaxMoves, SpecialKind::Impasse,
          SpecialKind::RepetitionDraw, SpecialKind::NoMate, SpecialKind::Timeout, SpecialKind::WinByIllegalMove,
          SpecialKind::LoseByIllegalMove, SpecialKind::WinByDeclaration};
}

// The text names the start in a 手合割 line, which the reader keeps as an attribute although the
// built record never had one. The copy taken by value leaves the record under test unchanged.
RecordMetadata without_handicap(RecordMetadata metadata) {
  metadata.attributes.erase("手合割");
  return metadata;
}

TEST(KifRoundTrip, RandomGamesKeepTheWholeTree) {
  // A fixed seed gives the same games on each run, so a failure can be repeated.
  std::mt19937_64 rng(17);
  test_kif::RandomRecordBuilder builder(rng, {every_kind(), true});
  for (int game = 0; game < 60; ++game) {
    const Record record = builder.build();
    const auto text = record_to_kif(record);
    ASSERT_TRUE(text.has_value()) << text.error().message();
    // Prints the whole written text with any failure below, which is the quickest way to see
    // whether writer or reader went wrong.
    SCOPED_TRACE(*text);
    const auto again = record_from_kif(*text);
    ASSERT_TRUE(again.has_value()) << again.error().message();
    // The mapping applies to the expected side alone. Applied to both sides, it would hide a
    // reader that returned the unmapped kind.
    EXPECT_EQ(describe(*again), describe(record, as_kif_reads));
    EXPECT_EQ(without_handicap(again->metadata()), record.metadata());
  }
}

TEST(Ki2RoundTrip, RandomGamesKeepTheWholeTree) {
  std::mt19937_64 rng(18);
  test_kif::RandomRecordBuilder builder(rng, {ki2_kinds(), false});
  for (int game = 0; game < 60; ++game) {
    const Record record = builder.build();
    const auto text = record_to_ki2(record);
    ASSERT_TRUE(text.has_value()) << text.error().message();
    SCOPED_TRACE(*text);
    const auto again = record_from_ki2(*text);
    ASSERT_TRUE(again.has_value()) << again.error().message();
    // Times are left out on both sides, as KI2 text holds none.
    EXPECT_EQ(describe(*again, same_kind, false), describe(record, same_kind, false));
    EXPECT_EQ(without_handicap(again->metadata()), record.metadata());
  }
}

// Long lines with variations branching near their start and end, some from other variations:
// the readers step back over hundreds of plies to each branch point.
TEST(KifRoundTrip, LongGamesBranchAnywhere) {
  std::mt19937_64 rng(26);
  for (int game = 0; game < 3; ++game) {
    Record record = *Record::create(std::nullopt);
    // Each entry pairs a node with the position reached there, so a variation can start at an
    // entry without replaying the game.
    std::vector<std::pair<RecordNodeId, Position>> points{{ROOT_RECORD_NODE, record_start_position(record)}};
    // Parent and position are taken by value: the caller's position stays at the branch point
    // while the copy moves on, and the vector may reallocate during the loop.
    const auto grow = [&](RecordNodeId parent, Position position, int length) {
      for (int i = 0; i < length; ++i) {
        std::vector<Move32> moves;
        brute_force::for_each_legal_move(position, [&](Move32 m) { moves.push_back(m); });
        if (moves.empty()) return;
        const Move32 move = moves[rng() % moves.size()];
        parent = *record.add_child(parent, move.move(), {});
        position.do_move(move);
        points.emplace_back(parent, position);
      }
    };
    grow(ROOT_RECORD_NODE, points.front().second, 500);
    for (int v = 0; v < 12; ++v) {
      // Variations 0, 3, 6 and 9 start within the first eight entries, the root and the first
      // seven moves. The others start at any entry, including those that earlier variations added.
      const auto [parent, position] = points[v % 3 == 0 ? rng() % 8 : rng() % points.size()];
      grow(parent, position, 5);
    }
    const auto kif = record_to_kif(record);
    ASSERT_TRUE(kif.has_value()) << kif.error().message();
    const auto from_kif = record_from_kif(*kif);
    ASSERT_TRUE(from_kif.has_value()) << from_kif.error().message();
    EXPECT_EQ(describe(*from_kif, same_kind, false), describe(record, same_kind, false));
    const auto ki2 = record_to_ki2(record);
    ASSERT_TRUE(ki2.has_value()) << ki2.error().message();
    const auto from_ki2 = record_from_ki2(*ki2);
    ASSERT_TRUE(from_ki2.has_value()) << from_ki2.error().message();
    EXPECT_EQ(describe(*from_ki2, same_kind, false), describe(record, same_kind, false));
  }
}

}  // namespace
}  // namespace tavlon
