#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "records/special_move.h"
#include "types/color.h"

namespace tavlon {

// The word the KIF move table writes for a terminal entry (投了, 千日手, ...; an unknown kind's
// own name).
std::string kif_terminal_word_of(const SpecialMoveKind& kind);

// The word the KIF move table writes for a terminal entry with `side_to_move` to move: the
// kind's word, except that an illegal move or a forfeit whose result names a winner is written
// as the side to move's win or loss (反則勝ち/反則負け, 不戦勝/不戦敗), as the word reads back.
std::string kif_terminal_word_written(const SpecialMove& special, Color side_to_move);

// The terminal the KIF writer writes for a stored one, so that its word reads back with the
// stored result: itself, else the first kind whose word does (a DRAW whose result is a draw by
// impasse is written as 持将棋); nothing when no word gives that result, and the terminal is left
// out rather than written as another outcome.
std::optional<SpecialMove> kif_written_terminal(const SpecialMove& special, Color side_to_move);
// The same for the KI2 result line after `move_count` moves; a terminal whose line reads back as
// no result at all is written as it is.
std::optional<SpecialMove> ki2_written_terminal(const SpecialMove& special, Color side_to_move, std::size_t move_count);

// The terminal entry a word names, with the side to move at that point deciding the winner;
// any other word is Unknown carrying the word. The raw text is absent.
SpecialMove kif_terminal_word(std::string_view word, Color side_to_move);

// The result line "まで{}手で..." of a terminal entry after `move_count` moves with `side_to_move`
// to move at the end. An illegal move, a forfeit or a try whose result names a winner names the
// side that result names.
std::string kif_result_line(const SpecialMove& special, Color side_to_move, std::size_t move_count);

// The terminal a result line names, or nothing for a line that does not begin with "まで" or
// names no known result. The raw text is absent.
std::optional<SpecialMove> parse_kif_result_line(std::string_view line, Color side_to_move);

// A terminal line of the move table: a ply number, white space, a terminal word and an optional
// time column. Nothing for any other line.
struct ParsedKifSpecial {
  SpecialMove special;
  std::optional<uint32_t> time_ms;
};
std::optional<ParsedKifSpecial> parse_kif_special_line(std::string_view line, Color side_to_move);

}  // namespace tavlon
