// Times the slider attacks over random occupancies: nanoseconds per call for each kind.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "board/attack_tables.h"
#include "board/lookup.h"

namespace {

using namespace tavlon;

template <class Attack>
void time_attack(const char* name, const std::vector<Bitboard>& occupancies, Attack attack) {
  constexpr int ROUNDS = 200;
  uint64_t sink = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < ROUNDS; ++round) {
    for (const Bitboard& occ : occupancies) {
      for (int s = 0; s < SQ_NB; ++s) {
        const Bitboard bb = attack(Square(s), occ);
        sink += bb.first() ^ bb.second();
      }
    }
  }
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  const double calls = static_cast<double>(ROUNDS) * static_cast<double>(occupancies.size()) * 81.0;
  std::printf("%-12s %6.2f ns/call (checksum %llu)\n", name, elapsed.count() / calls,
              static_cast<unsigned long long>(sink));
}

}  // namespace

int main() {
  std::mt19937_64 rng(1);
  std::vector<Bitboard> occupancies;
  for (int i = 0; i < 1000; ++i) {
    occupancies.emplace_back(rng() & rng() & Bitboard::FIRST_MASK, rng() & rng() & Bitboard::SECOND_MASK);
  }
  time_attack("bishop", occupancies, [](Square sq, const Bitboard& occ) { return bishop_attacks(sq, occ); });
  time_attack("rook", occupancies, [](Square sq, const Bitboard& occ) { return rook_attacks(sq, occ); });
  time_attack("lance black", occupancies, [](Square sq, const Bitboard& occ) { return lance_attacks<BLACK>(sq, occ); });
  time_attack("between", occupancies, [](Square sq, const Bitboard& occ) { return between_bb(sq, occ.lsb()); });
  return 0;
}
