#pragma once

#include <cstdint>

namespace tavlon {

// The repetition verdict of a ply, seen from the side to move.
enum class RepetitionState : uint8_t { None, Win, Lose, Draw, Superior, Inferior };

}  // namespace tavlon
