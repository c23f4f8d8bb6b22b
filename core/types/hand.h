#pragma once

#include <array>
#include <cstdint>

#include "types/piece.h"

namespace tavlon {

// Each kind owns a field of the 32-bit word; the spare bit just above each field stays 0 in a
// hand built within the field limits, which is what the superiority test relies on.
inline constexpr std::array<uint8_t, HAND_PIECE_NB> HAND_SHIFT{0, 8, 12, 16, 20, 24, 28};
// The largest storable count of each kind, which is also the field's mask: pawn 31, bishop and
// rook 3, the others 7. Counts above these must be refused before they reach a Hand.
inline constexpr std::array<uint8_t, HAND_PIECE_NB> HAND_MAX_COUNT{31, 7, 7, 7, 3, 3, 7};
inline constexpr std::array<uint32_t, HAND_PIECE_NB> HAND_INCREMENT{
    1u << 0, 1u << 8, 1u << 12, 1u << 16, 1u << 20, 1u << 24, 1u << 28};
// Bits 5, 11, 15, 19, 22, 26 and 31: a borrow out of any field lands in one of them.
inline constexpr uint32_t HAND_BORROW_MASK = 0x84488820;
// One of each kind: adding it carries a full field into its spare bit.
inline constexpr uint32_t HAND_ONE_OF_EACH = 0x11111101;

class Hand {
 public:
  constexpr Hand() = default;
  constexpr explicit Hand(uint32_t raw) : raw_(raw) {}

  constexpr uint32_t raw() const { return raw_; }
  constexpr uint32_t count(HandPiece hp) const { return raw_ >> HAND_SHIFT[hp] & HAND_MAX_COUNT[hp]; }
  constexpr bool has(HandPiece hp) const { return count(hp) != 0; }
  constexpr bool empty() const { return raw_ == 0; }

  // The caller keeps the count within HAND_MAX_COUNT (add) and above zero (sub).
  constexpr void add(HandPiece hp, uint32_t n = 1) { raw_ += HAND_INCREMENT[hp] * n; }
  constexpr void sub(HandPiece hp, uint32_t n = 1) { raw_ -= HAND_INCREMENT[hp] * n; }

  // True when some count is at its field's maximum, so one more of that kind cannot be held.
  constexpr bool has_full_field() const { return ((raw_ + HAND_ONE_OF_EACH) & HAND_BORROW_MASK) != 0; }
  constexpr bool is_full(HandPiece hp) const { return count(hp) == HAND_MAX_COUNT[hp]; }

  // True when this hand holds at least as many of every kind as `other`.
  constexpr bool is_superior_or_equal(Hand other) const {
    return ((raw_ - other.raw_) & HAND_BORROW_MASK) == 0;
  }

  friend constexpr bool operator==(Hand, Hand) = default;

 private:
  uint32_t raw_ = 0;
};

}  // namespace tavlon
