#pragma once

#include <cstddef>
#include <expected>
#include <string_view>

#include "board/position/position_state.h"
#include "board/position/sfen_error.h"

namespace tavlon {

// The fields of an SFEN: board, turn, hands and move number.
inline constexpr std::size_t SFEN_TOKEN_COUNT = 4;

// Reads the four SFEN fields (board, turn, hands, optional ply); tokens after the fourth are
// ignored. Nothing about the rules is checked here: that is validation's job.
std::expected<PositionState, SfenError> parse_sfen(std::string_view text);

}  // namespace tavlon
