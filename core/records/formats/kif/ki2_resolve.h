#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "board/position/position.h"
#include "records/formats/kif/text_record_error.h"
#include "types/moves.h"
#include "types/square.h"

namespace tavlon {

// One move of a KI2 move line, its destination (what a later 同 refers to) and its token as
// written in the line.
struct ResolvedKi2Move {
  Move move;
  Square to;
  std::string_view text;

  friend bool operator==(const ResolvedKi2Move&, const ResolvedKi2Move&) = default;
};

// The moves of a KI2 move line such as "▲７六歩△３四歩" or "△同　銀右", each token resolved to
// the one piece of the side to move that fits it, on a copy of the position on which the line's
// earlier moves are played. A token that fits no piece, or several that its relative words do
// not tell apart, fails with InvalidMove carrying the whole line; nothing is guessed. The
// position passed in is not changed. Resolution stops after a move that is not legal on the
// copy; the caller's legality test then refuses it.
std::expected<std::vector<ResolvedKi2Move>, Ki2Error> resolve_ki2_move(const Position& position,
                                                                       std::string_view line,
                                                                       std::optional<Square> previous);

}  // namespace tavlon
