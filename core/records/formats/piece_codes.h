#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "types/piece.h"

namespace tavlon {

// The two-letter piece codes of the CSA and JKF texts, by piece type 1-14; empty for 0 and 15.
inline constexpr std::array<std::string_view, PIECE_TYPE_NB> CSA_PIECE_CODES{
    "", "FU", "KY", "KE", "GI", "KA", "HI", "KI", "OU", "TO", "NY", "NK", "NG", "UM", "RY", "",
};

// The piece type of a two-letter code; nothing for any other text.
std::optional<PieceType> piece_type_from_csa(std::string_view code);

}  // namespace tavlon
