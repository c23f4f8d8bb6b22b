#pragma once

#include <cstdint>

#include "board/movegen/legal.h"
#include "board/position/position.h"

namespace tavlon {

// Evasions and NonEvasions are the pseudo-legal generators with the reduced promotion choice;
// Legal picks one of them by the check state and filters, LegalAll does the same with the full
// choice.
enum class MoveGenKind : uint8_t { Evasions, NonEvasions, Legal, LegalAll };

// Appends the moves of that kind for C, which must be the side to move.
template <Color C, MoveGenKind Kind>
void generate(const Position& pos, MoveList& list) {
  if constexpr (Kind == MoveGenKind::Evasions) {
    generate_evasions<C>(pos, list);
  } else if constexpr (Kind == MoveGenKind::NonEvasions) {
    generate_non_evasions<C>(pos, list);
  } else if constexpr (Kind == MoveGenKind::Legal) {
    generate_legal_moves<C, PromotionChoice::Reduced>(pos, list);
  } else {
    generate_legal_moves<C, PromotionChoice::Full>(pos, list);
  }
}

}  // namespace tavlon
