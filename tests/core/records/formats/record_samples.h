#pragma once

// Records for the format tests: random legal games with variations branching anywhere (nested
// too), comments, whole-second times and terminal entries; lines of given moves; the texts of
// the fixture files; and a description of a tree that comparisons can show node by node.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/movegen/legal.h"
#include "board/position/position.h"
#include "records/formats/comment_lines.h"
#include "records/record.h"
#include "records/replay.h"
#include "types/text_form.h"

namespace tavlon::test_records {

struct RandomRecordShape {
  std::size_t main_line_length = 60;
  // How often (1 in n) a move gets sibling variations; 0 for none.
  unsigned variation_rate = 6;
  unsigned max_depth = 3;
  // Terminal entries end the main line and some variations; `special` builds one for a kind
  // index 0-15 and the side to move.
  std::function<SpecialMove(std::size_t kind, Color side_to_move)> special;
};

inline constexpr std::array<std::string_view, 6> COMMENTS{
    "good", "悪手\n代えて▲７六歩", "two  spaces inside", "a\\b", "{\"json\": [1, 2]}", "line one\nline two\nline three",
};

inline NodeAnnotation random_annotation(std::mt19937_64& rng) {
  NodeAnnotation annotation;
  if (rng() % 3 == 0) annotation.comment = std::string(COMMENTS[rng() % COMMENTS.size()]);
  static constexpr std::array<uint64_t, 6> SECONDS{0, 1, 59, 61, 3725, 86399};
  if (rng() % 4 != 0) annotation.time = ElapsedTime::from_milliseconds(SECONDS[rng() % SECONDS.size()] * 1000);
  return annotation;
}

inline Move random_legal_move(const Position& position, std::mt19937_64& rng) {
  const MoveList moves = generate_all_legal_moves(position);
  return moves.empty() ? MOVE_NONE : moves[rng() % moves.size()];
}

// Plays up to `length` random moves under `parent`, adding sibling variations on the way.
inline void add_line(Record& record, RecordNodeId parent, Position position, std::size_t length, unsigned depth,
                     const RandomRecordShape& shape, std::mt19937_64& rng) {
  for (std::size_t ply = 0; ply < length; ++ply) {
    const Move move = random_legal_move(position, rng);
    if (move == MOVE_NONE) break;
    const RecordNodeId id = *record.add_child(parent, move, random_annotation(rng));
    if (shape.variation_rate != 0 && depth < shape.max_depth && rng() % shape.variation_rate == 0) {
      for (int sibling = 1 + static_cast<int>(rng() % 2); sibling > 0; --sibling) {
        add_line(record, parent, position, 1 + rng() % 6, depth + 1, shape, rng);
      }
    }
    position.do_move(position.move32_from_move(move));
    parent = id;
  }
  if (shape.special && (depth == 0 || rng() % 3 == 0)) {
    record.add_child(parent, shape.special(rng() % 16, position.side_to_move()), random_annotation(rng)).value();
  }
}

// A record of one line of USI moves, without annotations.
inline Record line_record(std::optional<std::string> start_sfen, std::initializer_list<std::string_view> moves) {
  Record record = *Record::create(std::move(start_sfen));
  RecordNodeId parent = ROOT_RECORD_NODE;
  for (const std::string_view move : moves) parent = *record.add_child(parent, *Move::from_usi(move), {});
  return record;
}

// A record from a position at game ply 65534 whose second move would carry the ply past 65535:
// built by hand, as the record refuses to add such a move.
inline Record ply_overflow_record() {
  Record record = *Record::create("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 65534");
  const RecordNodeId first = *record.add_child(ROOT_RECORD_NODE, *Move::from_usi("7g7f"), {});
  const RecordNodeId second = *record.add_child(ROOT_RECORD_NODE, *Move::from_usi("2g2f"), {});
  record.node(ROOT_RECORD_NODE).children.pop_back();
  record.node(second).set_entry(*Move::from_usi("3c3d"));
  record.node(second).parent = first;
  record.node(first).children.push_back(second);
  return record;
}

inline Record random_record(std::mt19937_64& rng, const RandomRecordShape& shape,
                            std::optional<std::string> start_sfen = std::nullopt) {
  Record record = *Record::create(start_sfen);
  Position start = record_start_position(record);
  add_line(record, ROOT_RECORD_NODE, start, shape.main_line_length, 0, shape, rng);
  return record;
}

// One line per node in depth-first order, children in their stored order: its depth, its entry
// (a USI move, or a terminal's kind and result), its time (a move's absent time as 0, as both
// formats write it), and its comment as the writers print it (trimmed non-blank lines). Node ids
// are left out: they record the order in which nodes were made, which no format keeps.
inline std::vector<std::string> describe_tree(const Record& record) {
  std::vector<std::string> lines;
  std::vector<std::pair<RecordNodeId, std::size_t>> stack{{ROOT_RECORD_NODE, 0}};
  while (!stack.empty()) {
    const auto [id, depth] = stack.back();
    stack.pop_back();
    const RecordNode& node = record.node(id);
    std::string line = format_text("{}:", depth);
    if (const Move* move = node.move()) line += " " + move->to_usi();
    if (const SpecialMove* special = node.special()) {
      line += format_text(" {} {} {}", member_name(special->kind.tag), special->kind.name, member_name(special->result));
    }
    if (node.time() || node.move()) {
      line += format_text(" t={}", node.time() ? *node.time()->milliseconds() : 0);
    }
    if (node.comment()) {
      for (const std::string_view comment : comment_lines(*node.comment())) line += format_text(" '{}'", comment);
    }
    lines.push_back(std::move(line));
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) stack.emplace_back(*child, depth + 1);
  }
  return lines;
}

// The moves of the main line as USI texts.
inline std::vector<std::string> main_line_usi(const Record& record) {
  std::vector<std::string> moves;
  for (const RecordNodeId id : record.main_line_ids()) moves.push_back(record.node(id).move()->to_usi());
  return moves;
}

// The first line where two descriptions differ, so that a failure shows one node, not all.
inline void expect_same_lines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
    if (actual[i] != expected[i]) {
      ADD_FAILURE() << "line " << i << "\n  actual:   " << actual[i] << "\n  expected: " << expected[i];
      return;
    }
  }
  EXPECT_EQ(actual.size(), expected.size());
}

inline std::filesystem::path fixture_dir() { return std::filesystem::path(TAVLON_TEST_DATA_DIR) / "records"; }

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fixture files of one extension, in name order.
inline std::vector<std::filesystem::path> fixture_files(std::string_view extension) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(fixture_dir())) {
    if (entry.path().extension() == extension) files.push_back(entry.path());
  }
  std::ranges::sort(files);
  return files;
}

}  // namespace tavlon::test_records
