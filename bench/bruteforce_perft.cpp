// Brute-force perft over the published positions: every 16-bit move encoding is tried, widened
// and kept when legal, so it measures and checks the legality tests and do/undo without a move
// generator. Usage: bruteforce_perft [--verify] [--max-depth N]
//   --verify     also compare every made move with a rebuild and every undo with a saved copy
//   --max-depth  stop each position at this depth (default: every published depth)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/support/brute_force_perft.h"
#include "board/position/handicap_preset.h"

namespace {

struct PerftCase {
  std::string_view sfen;
  std::vector<uint64_t> counts;
};

const std::vector<PerftCase> CASES{
    {tavlon::START_SFEN, {30, 900, 25470, 719731}},
    {"l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", {207, 28684, 4809015}},
    {"R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", {593, 105677}},
    {"8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124", {178, 18041, 2552846}},
};

}  // namespace

int main(int argc, char** argv) {
  bool verify = false;
  std::size_t max_depth = 99;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--verify") {
      verify = true;
    } else if (arg == "--max-depth" && i + 1 < argc) {
      max_depth = std::strtoul(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: %s [--verify] [--max-depth N]\n", argv[0]);
      return 2;
    }
  }

  bool all_match = true;
  for (const PerftCase& c : CASES) {
    auto position = tavlon::Position::from_sfen(c.sfen);
    if (!position) return 1;
    std::printf("%.*s\n", static_cast<int>(c.sfen.size()), c.sfen.data());
    for (std::size_t depth = 1; depth <= c.counts.size() && depth <= max_depth; ++depth) {
      tavlon::brute_force::Walk walk;
      walk.verify = verify;
      const auto start = std::chrono::steady_clock::now();
      const uint64_t nodes = tavlon::brute_force::perft(*position, static_cast<int>(depth), walk);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const bool match = nodes == c.counts[depth - 1] && walk.mismatches == 0;
      all_match = all_match && match;
      std::printf("  depth %zu: %12llu (expected %12llu) %s  %8.3f s  %10.0f nodes/s\n", depth,
                  static_cast<unsigned long long>(nodes), static_cast<unsigned long long>(c.counts[depth - 1]),
                  match ? "ok      " : "MISMATCH", seconds, static_cast<double>(nodes) / seconds);
      if (walk.mismatches != 0) std::printf("    %llu mismatches, first: %s\n",
                                            static_cast<unsigned long long>(walk.mismatches),
                                            walk.first_mismatch.c_str());
    }
  }
  return all_match ? 0 : 1;
}
