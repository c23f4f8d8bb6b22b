#pragma once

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

// One name of a format's terminal table: what its reader makes of the name, and which kind its
// writer names with it. The kind read may depend on the side to move (an illegal action of one
// named side); an Unknown kind takes the name itself.
struct TerminalRow {
  std::string_view name;
  SpecialKind kind_black_to_move;
  SpecialKind kind_white_to_move;
  TerminalWinner winner;
  // The result when nobody wins; for a winner, Black's result (White's is the next value).
  GameResult result;
  // The kind writers name with this row when it reads as another (KIF's 詰み, the word for a
  // mate, reads as a resignation).
  std::optional<SpecialKind> written_for = std::nullopt;
  // The winner is the side a result line after the name names, the side to move when none does
  // (KIF's トライ, which the game's last move usually wins for the side that made it).
  bool winner_from_result_line = false;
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

// What a reader made of the text its writer printed for an Unknown kind's name, kept only where it
// is an Unknown kind named `name`, the name as that writer prints it again: another kind or another
// name read back would be written differently the second time. No raw text.
std::optional<SpecialMove> unknown_name_read_back(const SpecialMove& read, std::string_view name);

// The name a writer gives a terminal, and the terminal its reader reads back from it.
struct TerminalName {
  // A row's name, or the Unknown kind's own name.
  std::string_view text;
  SpecialMove read_back;
};

// How a format's writer names a terminal, the one rule of every writer: reading the name back
// with the same side to move gives the stored result.
//  1. the first of the kind's own names (the rows read as that kind or written for it, then those
//     of the other illegal-move kind; for an Unknown kind its own name, when it can be written)
//     that reads back the result;
//  2. with no result recorded (INVALID), the kind's first own name;
//  3. the first row of the table that reads back the result;
//  4. when `interrupt_when_unnamed`, the table's interrupt name (a terminal beside variations,
//     whose omission would let a variation be read back in its place);
// nothing otherwise: the format cannot name the terminal and the writer leaves it out.
// `unknown_name` is what the format's reader makes of the Unknown kind's name as its writer
// prints it; nothing when that text would not read back as an Unknown kind of that name
// (unknown_name_read_back).
std::optional<TerminalName> name_terminal(std::span<const TerminalRow> table, const SpecialMove& special,
                                          Color side_to_move, const std::optional<SpecialMove>& unknown_name,
                                          bool interrupt_when_unnamed);

}  // namespace tavlon
