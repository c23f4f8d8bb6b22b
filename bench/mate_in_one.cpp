// Runs solve_mate_in_one over one named set of positions, a given number of times, so that
// callgrind can count its instructions per call (bench/mate_in_one_instructions.py does, by the
// difference between a run of 0 rounds and one of N). The sets:
//   fixtures-none  every main-line position of the fixtures' JKF records where it answers none
//   fixtures-mate  those where it finds a mate
//   midgame        one tactical midgame position without a mate
//   random-none    positions of seeded random games without a mate
//   random-mate    positions of the same games with a mate
//   walk           every position up to two plies below the mate tests' roots
// Usage: mate_in_one SET ROUNDS [FIXTURES_DIR]   (FIXTURES_DIR: tests/data/records by default)
// Prints the set's size and the number of mates found, which both builds must agree on.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "board/movegen/legal.h"
#include "game_positions.h"
#include "mate/mate_in_one.h"
#include "mate/table.h"
#include "records/formats/jkf/jkf_record.h"
#include "records/replay.h"

namespace {

using namespace tavlon;

// Every position set up afresh from its compact state, so that none carries a move history.
Position fresh(const Position& position) { return Position::from_position_state(position.to_position_state()); }

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<Position> fixture_positions(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::ranges::sort(files);
  std::vector<Position> positions;
  for (const auto& path : files) {
    const auto record = from_jkf_str(read_file(path));
    if (!record) {
      std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
      std::exit(1);
    }
    Position position = record_start_position(*record);
    positions.push_back(fresh(position));
    for (const RecordNodeId id : record->main_line_ids()) {
      position.do_move(position.move32_from_move(*record->node(id).move()));
      positions.push_back(fresh(position));
    }
  }
  return positions;
}

// Positions along seeded random games of legal moves.
std::vector<Position> random_positions(std::size_t count) {
  return bench::game_positions(2, count, [](const Position&) { return true; });
}

void walk(Position& position, int plies, std::vector<Position>& positions) {
  positions.push_back(fresh(position));
  if (plies == 0) return;
  for (const Move move : generate_all_legal_moves(position)) {
    position.do_move(position.move32_from_move(move));
    walk(position, plies - 1, positions);
    (void)position.undo_move();
  }
}

std::vector<Position> walk_positions() {
  std::vector<Position> positions;
  for (const char* sfen : {"l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
                           "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1",
                           "9/9/9/3k5/9/5K3/9/9/9 b RB2G2S2N2L9Prb2g2s2n2l9p 1"}) {
    Position position = *Position::from_sfen(sfen);
    walk(position, 2, positions);
  }
  return positions;
}

std::vector<Position> keep(std::vector<Position> positions, bool with_mate) {
  std::erase_if(positions, [&](const Position& p) { return solve_mate_in_one(p).has_value() != with_mate; });
  return positions;
}

std::vector<Position> named_set(std::string_view name, const std::filesystem::path& fixtures) {
  if (name == "fixtures-none") return keep(fixture_positions(fixtures), false);
  if (name == "fixtures-mate") return keep(fixture_positions(fixtures), true);
  if (name == "midgame") {
    return {*Position::from_sfen("l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1")};
  }
  if (name == "random-none") return keep(random_positions(20000), false);
  if (name == "random-mate") return keep(random_positions(20000), true);
  if (name == "walk") return walk_positions();
  std::fprintf(stderr, "unknown set '%.*s'\n", static_cast<int>(name.size()), name.data());
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = -1;
  if (argc == 3 || argc == 4) {
    const std::string_view text = argv[2];
    if (std::from_chars(text.data(), text.data() + text.size(), rounds).ec != std::errc{}) rounds = -1;
  }
  if (rounds < 0) {
    std::fprintf(stderr, "usage: mate_in_one SET ROUNDS [FIXTURES_DIR]\n");
    return 2;
  }
  // The drop table is built on first use: build it in both runs, so that neither count holds it.
  (void)MateTable::get();
  const std::vector<Position> positions = named_set(argv[1], argc == 4 ? argv[3] : "tests/data/records");
  std::size_t mates = 0;
  for (int round = 0; round < rounds; ++round) {
    for (const Position& position : positions) mates += solve_mate_in_one(position).has_value();
  }
  const std::size_t per_round = rounds == 0 ? 0 : mates / static_cast<std::size_t>(rounds);
  std::printf("%zu positions, %zu mates\n", positions.size(), per_round);
  return 0;
}
