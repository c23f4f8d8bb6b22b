#pragma once

#include <array>
#include <string_view>

#include "types/piece.h"

namespace tavlon {

// The two-letter CSA piece codes by piece type 1-14; entries 0 and 15 have no code.
inline constexpr std::array<std::string_view, PIECE_TYPE_NB> CSA_PIECE_CODES{
    "", "FU", "KY", "KE", "GI", "KA", "HI", "KI", "OU", "TO", "NY", "NK", "NG", "UM", "RY", ""};

}  // namespace tavlon
