// sbinpack encode and decode against their floor, measured in the same run: generating the
// sorted legal-move list of each position and making the move. 10,000 random games of about
// 120 plies from the start position.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "../tests/support/random_games.h"
#include "training/move_order.h"
#include "training/sbinpack.h"

namespace {

using namespace tavlon;

constexpr std::size_t GAMES = 10000;
constexpr std::size_t PLIES = 120;

template <class Work>
double seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  std::mt19937_64 rng(2024);
  std::vector<test::RandomGame> games;
  std::size_t moves = 0;
  for (std::size_t g = 0; g < GAMES; ++g) {
    games.push_back(test::random_game(rng, PLIES - 10 + rng() % 21));
    moves += games.back().moves.size();
  }

  std::uint64_t sink = 0;
  const double floor = seconds([&] {
    for (const test::RandomGame& game : games) {
      Position position = game.start;
      for (const Move32 move : game.moves) {
        const SortedLegalMoves sorted(position);
        sink += sorted.size();
        position.do_move(move);
      }
    }
  });

  std::vector<SbinpackChain> chains;
  const double chain_time = seconds([&] {
    for (const test::RandomGame& game : games) {
      std::vector<SbinpackEntry> entries;
      entries.reserve(game.moves.size());
      for (const Move32 move : game.moves) entries.push_back({static_cast<std::int16_t>(move.raw() % 2000), move.move()});
      chains.push_back(*SbinpackChain::from_position(game.start, entries, 0, {}, GameResult::BlackWin));
    }
  });
  Bytes bytes;
  const double encode = seconds([&] { bytes = *encode_sbinpack_chains(chains); });
  std::vector<SbinpackChain> decoded;
  const double decode = seconds([&] { decoded = *decode_sbinpack_bytes(bytes); });
  if (decoded != chains) std::puts("round trip differs");

  const auto rate = [moves](double s) { return static_cast<double>(moves) / s / 1e6; };
  std::printf("%zu games, %zu moves, %zu bytes (checksum %llu)\n", games.size(), moves, bytes.size(),
              static_cast<unsigned long long>(sink));
  std::printf("floor (sorted legal list + do_move) %7.2f M moves/s\n", rate(floor));
  std::printf("chains from positions (tested moves)  %7.2f M moves/s  %.2fx floor\n", rate(chain_time), chain_time / floor);
  std::printf("encode                              %7.2f M moves/s  %.2fx floor\n", rate(encode), encode / floor);
  std::printf("decode                              %7.2f M moves/s  %.2fx floor\n", rate(decode), decode / floor);
}
