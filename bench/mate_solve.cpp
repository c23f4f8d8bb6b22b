// Runs solve_mate over a problem file (SFEN, length in plies, name; tab-separated, as
// bench/mate_search.py reads) at a node bound, without Python in between, so that callgrind or
// perf can see the search alone. Prints per mate length the problems solved, the nodes and the
// summed length of the lines found, which two builds that change no answer must agree on.
// Usage: mate_solve PROBLEMS.tsv [NODES] [ROUNDS]   (the time is each problem's fastest round)

#include <algorithm>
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

struct Totals {
  int count = 0;
  int solved = 0;
  uint64_t nodes = 0;
  uint64_t plies = 0;
  double seconds = 0;
};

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
  // Each problem's time is its fastest round, which a busy machine disturbs least.
  std::vector<double> fastest(problems.size(), 1e9);
  std::map<int, Totals> lengths;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < problems.size(); ++i) {
      const auto started = std::chrono::steady_clock::now();
      const MateAnswer answer =
          solve_mate(problems[i].position, MateLimits{nodes, std::nullopt, 256, std::nullopt, nullptr, {}});
      const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
      fastest[i] = std::min(fastest[i], spent.count());
      if (round > 0) continue;
      Totals& totals = lengths[problems[i].length];
      ++totals.count;
      totals.solved += answer.status == MateStatus::Mate;
      totals.nodes += answer.nodes;
      totals.plies += answer.moves.size();
    }
  }
  for (std::size_t i = 0; i < problems.size(); ++i) lengths[problems[i].length].seconds += fastest[i];
  for (const auto& [length, totals] : lengths) {
    std::printf("length %2d: %4d/%-4d solved, %llu nodes, %llu plies, %.3f s\n", length, totals.solved,
                totals.count, static_cast<unsigned long long>(totals.nodes),
                static_cast<unsigned long long>(totals.plies), totals.seconds);
  }
}
