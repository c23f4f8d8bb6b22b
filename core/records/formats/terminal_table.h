#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "records/special_move.h"
#include "types/color.h"
#include "types/game_result.h"

namespace tavlon {

// Who a terminal name says has won, seen from the side to move when it is read.
enum class TerminalWinner : uint8_t { SideToMove, Opponent, Nobody };

// One name of a reader's terminal table. The kind may depend on the side to move (an illegal
// action of one named side); an Unknown kind takes the name itself.
struct TerminalRow {
  std::string_view name;
  SpecialKind kind_black_to_move;
  SpecialKind kind_white_to_move;
  TerminalWinner winner;
  // The result when nobody wins; for a winner, Black's result (White's is the next value).
  GameResult result;
};

// The row of `name`, compared exactly; nothing when the table lacks it.
constexpr const TerminalRow* find_terminal_row(std::span<const TerminalRow> table, std::string_view name) {
  for (const TerminalRow& row : table) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// The kind and result a row gives with this side to move; no raw text.
SpecialMove special_from_row(const TerminalRow& row, Color side_to_move);

// The name a writer of the table's format gives a terminal, chosen so that reading it back with
// the same side to move gives the stored result:
// 1. the first of the kind's own names (the rows read as that kind; an Unknown kind's name) that
//    reads back the result;
// 2. for INVALID (no result recorded), the kind's first own name; for PAUSED, the first own name
//    read back as PAUSED or INVALID, so an unknown name survives formats that read it as either;
// 3. the first row of the table that reads back the result.
// Nothing when none does: the format cannot name the terminal and the writer leaves it out.
// `unknown_name_result` is the result the format's reader gives the text it writes for the
// Unknown kind's name (unused for other kinds). The view is the row's name or the kind's name.
std::optional<std::string_view> terminal_name_for(std::span<const TerminalRow> table, const SpecialMove& special,
                                                  Color side_to_move, GameResult unknown_name_result);

}  // namespace tavlon
