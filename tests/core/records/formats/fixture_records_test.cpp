#include <gtest/gtest.h>

#include "records/formats/csa/csa_record.h"
#include "records/formats/jkf/jkf_record.h"
#include "records/formats/jkf/json_text.h"
#include "records/replay.h"
#include "core/records/formats/record_samples.h"

namespace tavlon {
namespace {

using test_records::describe_tree;
using test_records::fixture_files;
using test_records::main_line_usi;
using test_records::read_file;

std::string start_sfen(const Record& record) { return record_start_position(record).to_sfen(); }

std::vector<std::optional<uint64_t>> main_line_times(const Record& record) {
  std::vector<std::optional<uint64_t>> times;
  for (const RecordNodeId id : record.main_line_ids()) {
    const auto time = record.node(id).time();
    times.push_back(time ? time->milliseconds() : std::nullopt);
  }
  return times;
}

// Every CSA file reads, and its start position, main line and move times are those of its JKF
// twin (the twin is another converter's reading; comments and terminal names may differ).
TEST(CsaFixtures, AgreeWithTheirJkfTwins) {
  const auto files = fixture_files(".csa");
  ASSERT_FALSE(files.empty());
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    const auto csa = from_csa_str(read_file(path));
    ASSERT_TRUE(csa.has_value()) << to_string(csa.error());
    auto twin_path = path;
    const auto jkf = from_jkf_str(read_file(twin_path.replace_extension(".json")));
    ASSERT_TRUE(jkf.has_value()) << to_string(jkf.error());
    EXPECT_EQ(start_sfen(*csa), start_sfen(*jkf));
    EXPECT_EQ(main_line_usi(*csa), main_line_usi(*jkf));
    EXPECT_EQ(main_line_times(*csa), main_line_times(*jkf));
    EXPECT_EQ(csa->node_count() - csa->move_count(), jkf->node_count() - jkf->move_count()) << "terminal entries";
  }
}

// Every JKF file of the fixtures (the twins of the CSA, KIF and KI2 files) reads, and writing it
// and reading it back gives the same tree, times and comment lines.
TEST(JkfFixtures, EveryFileReadsAndRoundTrips) {
  const auto files = fixture_files(".json");
  ASSERT_FALSE(files.empty());
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const auto record = from_jkf_str(read_file(path));
    ASSERT_TRUE(record.has_value()) << to_string(record.error());
    const auto text = to_jkf(*record);
    ASSERT_TRUE(text.has_value()) << to_string(text.error());
    const auto again = from_jkf_str(*text);
    ASSERT_TRUE(again.has_value()) << to_string(again.error());
    test_records::expect_same_lines(describe_tree(*again), describe_tree(*record));
    EXPECT_EQ(again->metadata(), record->metadata());
    EXPECT_EQ(start_sfen(*again), start_sfen(*record));
  }
}

// The move objects of a JKF document in reading order, forks where they branch.
void collect_moves(const Json& entries, std::vector<Json>& moves) {
  for (const Json& entry : entries) {
    if (entry.contains("move")) moves.push_back(entry["move"]);
    if (entry.contains("forks")) {
      for (const Json& fork : entry["forks"]) collect_moves(fork, moves);
    }
  }
}

// The twins come from another converter: the writer names each captured piece as it stood and
// tells board moves apart with the same letters (it also marks every drop, which that one does
// only where a piece on the board could go too).
TEST(JkfFixtures, WrittenMovesNameCapturesAndRelativesAsTheTwins) {
  for (const auto& path : fixture_files(".json")) {
    SCOPED_TRACE(path.string());
    const std::string text = read_file(path);
    const auto record = from_jkf_str(text);
    ASSERT_TRUE(record.has_value()) << to_string(record.error());
    std::vector<Json> twin, written;
    collect_moves(Json::parse(text)["moves"], twin);
    collect_moves(Json::parse(*to_jkf(*record))["moves"], written);
    ASSERT_EQ(twin.size(), written.size());
    for (std::size_t i = 0; i < twin.size(); ++i) {
      SCOPED_TRACE(twin[i].dump());
      EXPECT_EQ(written[i]["to"], twin[i]["to"]);
      EXPECT_EQ(written[i].value("capture", ""), twin[i].value("capture", ""));
      if (twin[i].contains("from")) {
        EXPECT_EQ(written[i].value("relative", ""), twin[i].value("relative", ""));
      }
    }
  }
}

}  // namespace
}  // namespace tavlon
