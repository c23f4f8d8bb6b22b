#pragma once

#include <optional>
#include <string_view>

#include "records/special_move.h"
#include "types/color.h"

namespace tavlon {

// The terminal entry a USI token names (resign, win, sennichite, ...; ASCII case ignored), with
// the result seen from the side to move; its raw text is the token as written. Nothing for any
// other token.
std::optional<SpecialMove> parse_usi_special_token(std::string_view token, Color side_to_move);

// The token the USI writer prints for a kind; empty for the four kinds that have none.
std::string usi_special_token_of(const SpecialMoveKind& kind);

}  // namespace tavlon
