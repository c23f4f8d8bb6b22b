#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "records/formats/kif/ki2_reader.h"
#include "records/formats/kif/ki2_writer.h"
#include "records/formats/kif/kif_reader.h"
#include "records/formats/kif/kif_writer.h"
#include "records/replay.h"
#include "core/records/formats/kif/random_kif_records.h"

namespace tavlon {
namespace {

using KindMap = std::function<SpecialMoveKind(const SpecialMoveKind&)>;

// The whole tree as text: every node with its entry, comment, eval and (when kept) time, its
// children in order.
void describe(const Record& record, RecordNodeId id, const KindMap& kinds, bool times, std::string& out) {
  const RecordNode& node = record.node(id);
  if (const Move* move = node.move()) out += move->to_usi();
  if (const SpecialMove* special = node.special()) {
    const SpecialMoveKind kind = kinds(special->kind);
    out += std::format("#{}{}", member_name(kind.tag), kind.name);
  }
  const NodeAnnotation& a = node.annotation;
  if (a.comment) out += "{" + *a.comment + "}";
  if (a.engine_info && a.engine_info->eval) out += std::format("={}", a.engine_info->eval->value);
  // The move table always has a time column, so no time reads back as 0.
  if (times && a.time && a.time->milliseconds() != 0) out += std::format("@{}", *a.time->milliseconds());
  out += '(';
  for (const RecordNodeId child : node.children) {
    describe(record, child, kinds, times, out);
    out += ' ';
  }
  out += ')';
}

std::string describe(const Record& record, const KindMap& kinds, bool times) {
  std::string out = record_start_position(record)->to_sfen() + "\n";
  describe(record, ROOT_RECORD_NODE, kinds, times, out);
  return out;
}

SpecialMoveKind same(const SpecialMoveKind& kind) { return kind; }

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
    EXPECT_EQ(describe(*again, same, true), describe(record, as_kif_reads, true));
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
    EXPECT_EQ(describe(*again, same, false), describe(record, same, false));
    EXPECT_EQ(without_handicap(again->metadata()), record.metadata());
  }
}

}  // namespace
}  // namespace tavlon
