// Times the native costs a caller meets per call, over fixed position sets from seeded random
// games: do_move + undo_move of every legal move, mate in one on positions with and without a
// mate, and the position set-up from a packed position and from a HuffmanCodedPos.
// Usage: native_ops [ROUNDS]   (prints nanoseconds per operation, best of the rounds)

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "board/codecs/huffman_coded_pos.h"
#include "board/codecs/packed_sfen.h"
#include "board/movegen/legal.h"
#include "game_positions.h"
#include "mate/mate_in_one.h"

namespace {

using namespace tavlon;

constexpr std::size_t POSITION_COUNT = 10000;

// The best time of the rounds, in nanoseconds per operation.
template <class Body>
double best_of(int rounds, double operations, Body body) {
  double best = 1e300;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    best = std::min(best, elapsed.count() / operations);
  }
  return best;
}

uint64_t sink = 0;

void time_do_undo(int rounds) {
  std::vector<Position> positions = bench::game_positions(1, 2000, [](const Position&) { return true; });
  std::vector<MoveList> moves;
  double count = 0;
  for (const Position& position : positions) {
    moves.push_back(generate_all_legal_moves(position));
    count += static_cast<double>(moves.back().size());
  }
  const double ns = best_of(rounds, count, [&] {
    for (std::size_t i = 0; i < positions.size(); ++i) {
      Position& position = positions[i];
      for (const Move move : moves[i]) {
        position.do_move(position.move32_from_move(move));
        sink += position.key();
        (void)position.undo_move();
      }
    }
  });
  std::printf("do_move+undo_move         %7.1f ns  (%.0f moves from %zu positions)\n", ns, count, positions.size());
}

void time_mate_in_one(int rounds) {
  std::size_t with_mate = 0;
  std::size_t without_mate = 0;
  // Half the set has a mate in one; positions where the side to move is in check are kept too.
  const std::vector<Position> positions = bench::game_positions(2, POSITION_COUNT, [&](const Position& position) {
    const bool mate = solve_mate_in_one(position).has_value();
    std::size_t& kept = mate ? with_mate : without_mate;
    if (kept >= POSITION_COUNT / 2) return false;
    ++kept;
    return true;
  });
  std::vector<const Position*> mating;
  std::vector<const Position*> quiet;
  for (const Position& position : positions) {
    (solve_mate_in_one(position) ? mating : quiet).push_back(&position);
  }
  const auto solve_all = [&](const std::vector<const Position*>& set) {
    for (const Position* position : set) {
      if (const auto move = solve_mate_in_one(*position)) sink += move->raw();
    }
  };
  const double all = best_of(rounds, static_cast<double>(positions.size()), [&] {
    for (const Position& position : positions) {
      if (const auto move = solve_mate_in_one(position)) sink += move->raw();
    }
  });
  const double mate = best_of(rounds, static_cast<double>(mating.size()), [&] { solve_all(mating); });
  const double none = best_of(rounds, static_cast<double>(quiet.size()), [&] { solve_all(quiet); });
  std::printf("mate in one, all          %7.1f ns  (%zu positions)\n", all, positions.size());
  std::printf("mate in one, with mate    %7.1f ns  (%zu positions)\n", mate, mating.size());
  std::printf("mate in one, without mate %7.1f ns  (%zu positions)\n", none, quiet.size());
}

template <class Encode, class Decode>
void time_setup(const char* name, int rounds, const std::vector<Position>& positions, Encode encode, Decode decode) {
  std::vector<PositionBytes> encoded;
  for (const Position& position : positions) encoded.push_back(*encode(position));
  Position target;
  const double ns = best_of(rounds, static_cast<double>(encoded.size()), [&] {
    for (const PositionBytes& bytes : encoded) {
      if (decode(target, bytes)) sink += target.key();
    }
  });
  std::printf("set-up from %-13s %7.1f ns  (%zu positions)\n", name, ns, encoded.size());
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  if (argc == 2) {
    const std::string_view text = argv[1];
    if (std::from_chars(text.data(), text.data() + text.size(), rounds).ec != std::errc{} || rounds < 1) {
      std::fprintf(stderr, "usage: native_ops [ROUNDS]\n");
      return 2;
    }
  } else if (argc > 2) {
    std::fprintf(stderr, "usage: native_ops [ROUNDS]\n");
    return 2;
  }
  time_do_undo(rounds);
  time_mate_in_one(rounds);
  const std::vector<Position> positions = bench::game_positions(3, POSITION_COUNT, [](const Position&) { return true; });
  time_setup("packed", rounds, positions, to_packed_sfen,
             [](Position& p, const PositionBytes& b) { return set_packed_sfen(p, b, 1).has_value(); });
  time_setup("HCP", rounds, positions, to_hcp,
             [](Position& p, const PositionBytes& b) { return set_hcp(p, b, 1).has_value(); });
  std::printf("(checksum %llu)\n", static_cast<unsigned long long>(sink));
  return 0;
}
