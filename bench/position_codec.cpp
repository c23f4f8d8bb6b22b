// Times the 32-byte position encodings: nanoseconds per encode and per decode (the decode
// includes the position set-up it ends with) over the positions of a fixed random game walk.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "../tests/support/brute_force_perft.h"
#include "board/codecs/huffman_coded_pos.h"
#include "board/codecs/packed_sfen.h"

namespace {

using namespace tavlon;

std::vector<Position> random_game_positions(std::size_t count) {
  std::mt19937_64 rng(7);
  std::vector<Position> positions;
  Position position;
  while (positions.size() < count) {
    std::vector<Move32> moves;
    brute_force::for_each_legal_move(position, [&](Move32 move) { moves.push_back(move); });
    if (moves.empty() || position.game_ply() > 150) {
      position.set_startpos();
      continue;
    }
    position.do_move(moves[rng() % moves.size()]);
    positions.push_back(Position::from_position_state(position.to_position_state()));
  }
  return positions;
}

template <class Encode, class Decode>
void time_format(const char* name, const std::vector<Position>& positions, Encode encode, Decode decode) {
  constexpr int ROUNDS = 500;
  std::vector<PositionBytes> encoded(positions.size());
  uint64_t sink = 0;
  auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < ROUNDS; ++round) {
    for (std::size_t i = 0; i < positions.size(); ++i) {
      encoded[i] = *encode(positions[i]);
      sink += encoded[i][31];
    }
  }
  const std::chrono::duration<double, std::nano> encoding = std::chrono::steady_clock::now() - start;
  Position target;
  start = std::chrono::steady_clock::now();
  for (int round = 0; round < ROUNDS; ++round) {
    for (const PositionBytes& bytes : encoded) {
      if (decode(target, bytes)) sink += target.key();
    }
  }
  const std::chrono::duration<double, std::nano> decoding = std::chrono::steady_clock::now() - start;
  const double calls = ROUNDS * static_cast<double>(positions.size());
  std::printf("%-7s encode %6.1f ns  decode %6.1f ns (checksum %llu)\n", name, encoding.count() / calls,
              decoding.count() / calls, static_cast<unsigned long long>(sink));
}

}  // namespace

int main() {
  const std::vector<Position> positions = random_game_positions(200);
  time_format("packed", positions, to_packed_sfen,
              [](Position& p, const PositionBytes& b) { return set_packed_sfen(p, b, 1).has_value(); });
  time_format("hcp", positions, to_hcp, [](Position& p, const PositionBytes& b) { return set_hcp(p, b, 1).has_value(); });
  return 0;
}
