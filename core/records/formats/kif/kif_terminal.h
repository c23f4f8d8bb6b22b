#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "records/formats/terminal_table.h"
#include "records/special_move.h"
#include "types/color.h"

namespace tavlon {

// The terminal entry a word of the KIF move table names (投了, 千日手, ...), with the side to move
// at that point deciding the winner; any other word is Unknown carrying the word, the game
// paused. The raw text is absent.
SpecialMove kif_terminal_word(std::string_view word, Color side_to_move);

// The word the KIF writer gives a terminal with `side_to_move` to move, by the writers' rule
// (name_terminal); `unknown_word` is what the KIF reader makes of the Unknown kind's name written
// as a terminal line.
std::optional<TerminalName> kif_terminal_word_for(const SpecialMove& special, Color side_to_move,
                                                  const std::optional<SpecialMove>& unknown_word,
                                                  bool interrupt_when_unnamed);

// The result line "まで{move_count}手で..." the KIF and KI2 writers give a terminal, by the same
// rule; `unknown_line` is what the readers make of the line naming the Unknown kind's name.
std::optional<std::string> kif_result_line_for(const SpecialMove& special, Color side_to_move, std::size_t move_count,
                                               const std::optional<SpecialMove>& unknown_line,
                                               bool interrupt_when_unnamed);

// The result line naming `name` after `move_count` moves.
std::string kif_result_line(std::size_t move_count, std::string_view name);

// The terminal a result line names, or nothing for a line that does not begin with "まで". A line
// "まで{n}手で{name}" naming no known ending is Unknown carrying the name, the game paused. The
// raw text is absent.
std::optional<SpecialMove> parse_kif_result_line(std::string_view line, Color side_to_move);

// A terminal line of the move table: a ply number, white space, a terminal word and an optional
// time column. Nothing for any other line. `winner_from_result_line` is set for a word whose
// winner a following result line names.
struct ParsedKifSpecial {
  SpecialMove special;
  std::optional<uint32_t> time_ms;
  bool winner_from_result_line = false;
};
std::optional<ParsedKifSpecial> parse_kif_special_line(std::string_view line, Color side_to_move);

}  // namespace tavlon
