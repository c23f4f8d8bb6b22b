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

// The name the CSA and JKF writers give a kind ("TORYO", "KACHI", ...); empty for Unknown,
// whose own name each format writes in its way.
std::string_view terminal_name(SpecialKind kind);

}  // namespace tavlon
