#include <gtest/gtest.h>

#include <random>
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
  if (kind.tag == SpecialKind::Draw) return SpecialMoveKind::unknown("引き分け");
  return kind;
}

std::vector<SpecialMoveKind> every_kind() {
  std::vector<SpecialMoveKind> kinds;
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

RecordMetadata without_handicap(RecordMetadata metadata) {
  metadata.attributes.erase("手合割");
  return metadata;
}

TEST(KifRoundTrip, RandomGamesKeepTheWholeTree) {
  std::mt19937_64 rng(17);
  test_kif::RandomRecordBuilder builder(rng, {every_kind(), true});
  for (int game = 0; game < 60; ++game) {
    const Record record = builder.build();
    const auto text = record_to_kif(record);
    ASSERT_TRUE(text.has_value()) << text.error().message();
    SCOPED_TRACE(*text);
    const auto again = record_from_kif(*text);
    ASSERT_TRUE(again.has_value()) << again.error().message();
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
    EXPECT_EQ(describe(*again, same_kind, false), describe(record, same_kind, false));
    EXPECT_EQ(without_handicap(again->metadata()), record.metadata());
  }
}

}  // namespace
}  // namespace tavlon
