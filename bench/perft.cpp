// Perft with the legal move generator on one thread: prints the leaf count, the seconds taken
// and the leaves per second. Usage: perft SFEN DEPTH

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string_view>

#include "../tests/support/legal_perft.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: perft SFEN DEPTH\n");
    return 2;
  }
  auto position = tavlon::Position::from_sfen(argv[1]);
  if (!position) {
    std::fprintf(stderr, "bad SFEN: %s\n", tavlon::to_string(position.error()).c_str());
    return 2;
  }
  const std::string_view depth_text = argv[2];
  int depth = 0;
  if (std::from_chars(depth_text.data(), depth_text.data() + depth_text.size(), depth).ec != std::errc{} ||
      depth < 0 || depth > 20) {
    std::fprintf(stderr, "bad depth: %s\n", argv[2]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const uint64_t leaves = tavlon::legal_perft::perft(*position, depth);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("count %llu\nseconds %.3f\nleaves/s %.0f\n", static_cast<unsigned long long>(leaves),
              elapsed.count(), static_cast<double>(leaves) / elapsed.count());
  return 0;
}
