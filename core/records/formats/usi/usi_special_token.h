#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/special_move.h"
#include "types/color.h"

namespace tavlon {

// The terminal entry a USI token names (resign, win, sennichite, ...; ASCII case ignored), with
// the result seen from the side to move; its raw text is the token as written. Nothing for any
// other token.
std::optional<SpecialMove> parse_usi_special_token(std::string_view token, Color side_to_move);

// The token the USI writer prints after the moves for a terminal with this side to move, by the
// writers' rule (name_terminal): one that reads back as the stored result, a raw token that does
// kept as written; nothing when none does and the terminal is left out.
std::optional<std::string> usi_terminal_token(const SpecialMove& special, Color side_to_move);

}  // namespace tavlon
