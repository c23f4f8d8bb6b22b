// Runs solve_mate over a problem file (SFEN, length in plies, name; tab-separated, as
// bench/mate_search.py reads) at a node bound, without Python in between, so that callgrind or
// perf can see the search alone. Prints per length band the problems solved, the nodes and the
// summed length of the lines found, which two builds that change no answer must agree on.
// Usage: mate_solve PROBLEMS.tsv [NODES] [ROUNDS]

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "board/position/position.h"
#include "mate/dfpn.h"

namespace {

using namespace tavlon;

struct Problem {
  Position position;
  int length;
};

struct Band {
  int count = 0;
  int solved = 0;
  uint64_t nodes = 0;
  uint64_t plies = 0;
  double seconds = 0;
};

int band_of(int length) { return length <= 9 ? 1 : length <= 15 ? 11 : 17; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mate_solve PROBLEMS.tsv [NODES] [ROUNDS]\n");
    return 2;
  }
  const uint64_t nodes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1'000'000;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 1;
  std::vector<Problem> problems;
  std::ifstream in(argv[1]);
  for (std::string line; std::getline(in, line);) {
    const std::size_t tab = line.find('\t');
    auto position = Position::from_sfen(line.substr(0, tab));
    if (!position) {
      std::fprintf(stderr, "cannot read %s\n", line.c_str());
      return 1;
    }
    problems.push_back(Problem{*position, std::atoi(line.c_str() + tab + 1)});
  }
  std::map<int, Band> bands;
  for (int round = 0; round < rounds; ++round) {
    for (const Problem& problem : problems) {
      const auto started = std::chrono::steady_clock::now();
      const MateAnswer answer = solve_mate(problem.position, MateLimits{nodes, std::nullopt, 256, std::nullopt, nullptr, {}});
      const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
      if (round > 0) continue;
      Band& band = bands[band_of(problem.length)];
      ++band.count;
      band.solved += answer.status == MateStatus::Mate;
      band.nodes += answer.nodes;
      band.plies += answer.moves.size();
      band.seconds += spent.count();
    }
  }
  for (const auto& [low, band] : bands) {
    std::printf("band %d+: %d/%d solved, %llu nodes, %llu plies, %.3f s\n", low, band.solved, band.count,
                static_cast<unsigned long long>(band.nodes), static_cast<unsigned long long>(band.plies),
                band.seconds);
  }
}
