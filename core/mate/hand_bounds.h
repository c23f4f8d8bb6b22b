#pragma once

#include "types/hand.h"
#include "types/piece.h"

namespace tavlon {

// Per-kind bounds of hands, for the proof and disproof pieces of the mate search: a proof that
// holds for an attacker's hand holds for every hand with at least as many of each kind, and for
// every defender's hand with at most as many.

// Every field at its maximum: a defender's hand bound that limits nothing.
inline constexpr Hand HAND_ANY = [] {
  Hand hand;
  for (uint8_t k = 0; k < HAND_PIECE_NB; ++k) hand.add(HandPiece(k), HAND_MAX_COUNT[k]);
  return hand;
}();

constexpr Hand hand_max(Hand a, Hand b) {
  Hand result;
  for (uint8_t k = 0; k < HAND_PIECE_NB; ++k) {
    const auto kind = HandPiece(k);
    result.add(kind, a.count(kind) > b.count(kind) ? a.count(kind) : b.count(kind));
  }
  return result;
}

constexpr Hand hand_min(Hand a, Hand b) {
  Hand result;
  for (uint8_t k = 0; k < HAND_PIECE_NB; ++k) {
    const auto kind = HandPiece(k);
    result.add(kind, a.count(kind) < b.count(kind) ? a.count(kind) : b.count(kind));
  }
  return result;
}

// One more of a kind, kept within its field.
constexpr Hand hand_plus(Hand hand, HandPiece kind) {
  if (!hand.is_full(kind)) hand.add(kind);
  return hand;
}

// One fewer of a kind, never below none.
constexpr Hand hand_minus(Hand hand, HandPiece kind) {
  if (hand.has(kind)) hand.sub(kind);
  return hand;
}

}  // namespace tavlon
