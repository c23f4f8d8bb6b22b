#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "types/square.h"
#include "types/text_form.h"

namespace tavlon {

// A set of squares in two words: squares 0-62 are bits 0-62 of the first word, squares 63-80
// bits 0-17 of the second. Files never straddle the words; ranks and diagonals do.
class alignas(16) Bitboard {
 public:
  static constexpr uint64_t FIRST_MASK = (uint64_t{1} << 63) - 1;
  static constexpr uint64_t SECOND_MASK = (uint64_t{1} << 18) - 1;

  constexpr Bitboard() = default;
  constexpr Bitboard(uint64_t first, uint64_t second) : words_{first, second} {}

  constexpr uint64_t first() const { return words_[0]; }
  constexpr uint64_t second() const { return words_[1]; }

  // Square 81 maps to bit 18 of the second word; only square-taking Python members use that.
  constexpr bool test(Square sq) const { return (words_[word_of(sq)] >> bit_of(sq) & 1) != 0; }
  constexpr void set(Square sq) { words_[word_of(sq)] |= uint64_t{1} << bit_of(sq); }
  constexpr void clear(Square sq) { words_[word_of(sq)] &= ~(uint64_t{1} << bit_of(sq)); }

  constexpr bool empty() const { return (words_[0] | words_[1]) == 0; }
  constexpr bool any() const { return !empty(); }
  constexpr int popcount() const { return std::popcount(words_[0]) + std::popcount(words_[1]); }
  // Counting tests without a population count: the portable build has no popcnt instruction,
  // so popcount() is a library call, too slow for the per-move paths.
  constexpr bool more_than_one() const {
    return ((words_[0] & (words_[0] - 1)) | (words_[1] & (words_[1] - 1))) != 0 ||
           (words_[0] != 0 && words_[1] != 0);
  }
  constexpr bool exactly_one() const { return any() && !more_than_one(); }

  // Lowest square of a non-empty set.
  constexpr Square lsb() const {
    return words_[0] != 0 ? Square(std::countr_zero(words_[0]))
                          : Square(63 + std::countr_zero(words_[1]));
  }
  // Removes and returns the lowest square: repeated calls visit the set in ascending order.
  constexpr Square pop_lsb() {
    const Square sq = lsb();
    uint64_t& word = words_[words_[0] == 0];
    word &= word - 1;
    return sq;
  }

  constexpr Bitboard operator&(const Bitboard& o) const { return {words_[0] & o.words_[0], words_[1] & o.words_[1]}; }
  constexpr Bitboard operator|(const Bitboard& o) const { return {words_[0] | o.words_[0], words_[1] | o.words_[1]}; }
  constexpr Bitboard operator^(const Bitboard& o) const { return {words_[0] ^ o.words_[0], words_[1] ^ o.words_[1]}; }
  // The complement within the 81 squares.
  constexpr Bitboard operator~() const { return {~words_[0] & FIRST_MASK, ~words_[1] & SECOND_MASK}; }
  constexpr Bitboard andnot(const Bitboard& o) const { return {words_[0] & ~o.words_[0], words_[1] & ~o.words_[1]}; }
  constexpr Bitboard& operator&=(const Bitboard& o) { return *this = *this & o; }
  constexpr Bitboard& operator|=(const Bitboard& o) { return *this = *this | o; }
  constexpr Bitboard& operator^=(const Bitboard& o) { return *this = *this ^ o; }

  friend constexpr bool operator==(const Bitboard&, const Bitboard&) = default;

  // Range-for over the squares in ascending order.
  class Iterator;
  constexpr Iterator begin() const;
  constexpr Iterator end() const;

 private:
  static constexpr int word_of(Square sq) { return sq >= 63 ? 1 : 0; }
  static constexpr int bit_of(Square sq) { return sq >= 63 ? sq - 63 : sq; }

  uint64_t words_[2] = {0, 0};
};

class Bitboard::Iterator {
 public:
  constexpr explicit Iterator(Bitboard rest) : rest_(rest) {}
  constexpr Square operator*() const { return rest_.lsb(); }
  constexpr Iterator& operator++() {
    rest_.pop_lsb();
    return *this;
  }
  constexpr bool operator!=(const Iterator& o) const { return rest_ != o.rest_; }

 private:
  Bitboard rest_;
};

constexpr Bitboard::Iterator Bitboard::begin() const { return Iterator(*this); }
constexpr Bitboard::Iterator Bitboard::end() const { return Iterator(Bitboard{}); }

inline constexpr Bitboard BB_EMPTY{};
inline constexpr Bitboard BB_ALL{Bitboard::FIRST_MASK, Bitboard::SECOND_MASK};

constexpr Bitboard square_bb(Square sq) {
  Bitboard bb;
  bb.set(sq);
  return bb;
}

// square_bb by table, for the per-move paths: a load instead of the word and bit arithmetic.
inline constexpr std::array<Bitboard, SQ_NB> SQUARE_BITBOARDS = [] {
  std::array<Bitboard, SQ_NB> table{};
  for (uint8_t sq = 0; sq < SQ_NB; ++sq) table[sq] = square_bb(Square(sq));
  return table;
}();

// "Bitboard(" and a newline, nine rows of "  " and nine 0/1 digits from file 9 to file 1 (rank i
// first, rank a last), each with a newline, then ")".
std::string debug_string(const Bitboard& bb);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::Bitboard> : tavlon::ValueFormatter<tavlon::Bitboard> {};
