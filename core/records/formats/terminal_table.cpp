#include "records/formats/terminal_table.h"

#include <string>

namespace tavlon {

namespace {

// The two illegal-move kinds share their names: which side lost is the result's to say.
constexpr SpecialKind name_family(SpecialKind kind) {
  return kind == SpecialKind::LoseByIllegalMove ? SpecialKind::WinByIllegalMove : kind;
}

SpecialKind kind_read(const TerminalRow& row, Color side_to_move) {
  return side_to_move == BLACK ? row.kind_black_to_move : row.kind_white_to_move;
}

// A row the writer names the kind with: first those read as the kind itself (or written for it),
// then those of its family, so that the kind comes back where it can.
bool is_own_row(const TerminalRow& row, SpecialKind kind, Color side_to_move, bool family) {
  if (kind == SpecialKind::Unknown) return false;
  if (row.written_for == kind || kind_read(row, side_to_move) == kind) return !family;
  return family && (name_family(row.kind_black_to_move) == name_family(kind) ||
                    name_family(row.kind_white_to_move) == name_family(kind));
}

GameResult win_of(GameResult black_result, Color winner) {
  return GameResult(static_cast<uint8_t>(value_of(black_result) + winner));
}

// The terminal read back from a row when the stored result is wanted: a row whose winner a result
// line names reads back either side's win.
SpecialMove read_back_of(const TerminalRow& row, Color side_to_move, GameResult wanted) {
  SpecialMove special = special_from_row(row, side_to_move);
  if (row.winner_from_result_line && (wanted == row.result || wanted == win_of(row.result, WHITE))) {
    special.result = wanted;
  }
  return special;
}

}  // namespace

SpecialMove special_from_row(const TerminalRow& row, Color side_to_move) {
  const SpecialKind kind = kind_read(row, side_to_move);
  GameResult result = row.result;
  if (row.winner != TerminalWinner::Nobody) {
    result = win_of(row.result, row.winner == TerminalWinner::SideToMove ? side_to_move : ~side_to_move);
  }
  SpecialMove special;
  special.kind = kind == SpecialKind::Unknown ? SpecialMoveKind::unknown(std::string(row.name)) : SpecialMoveKind(kind);
  special.result = result;
  return special;
}

std::optional<SpecialMove> unknown_name_read_back(const SpecialMove& read, std::string_view name) {
  if (read.kind.tag != SpecialKind::Unknown || read.kind.name != name) return std::nullopt;
  return SpecialMove{std::nullopt, read.kind, read.result};
}

std::optional<TerminalName> name_terminal(std::span<const TerminalRow> table, const SpecialMove& special,
                                          Color side_to_move, const std::optional<SpecialMove>& unknown_name,
                                          bool interrupt_when_unnamed) {
  const SpecialKind kind = special.kind.tag;
  const GameResult stored = special.result;
  const auto row_name = [&](const TerminalRow& row) {
    return TerminalName{row.name, read_back_of(row, side_to_move, stored)};
  };
  // The first own name whose read-back result passes the test.
  const auto own_name = [&](auto&& accepts) -> std::optional<TerminalName> {
    if (kind == SpecialKind::Unknown) {
      if (unknown_name && accepts(unknown_name->result)) return TerminalName{special.kind.name, *unknown_name};
      return std::nullopt;
    }
    for (const bool family : {false, true}) {
      for (const TerminalRow& row : table) {
        if (is_own_row(row, kind, side_to_move, family) && accepts(read_back_of(row, side_to_move, stored).result)) {
          return row_name(row);
        }
      }
    }
    return std::nullopt;
  };
  if (auto name = own_name([&](GameResult read) { return read == stored; })) return name;
  if (stored == GameResult::Invalid) {
    if (auto name = own_name([](GameResult) { return true; })) return name;
  }
  for (const TerminalRow& row : table) {
    if (read_back_of(row, side_to_move, stored).result == stored) return row_name(row);
  }
  if (interrupt_when_unnamed) {
    for (const TerminalRow& row : table) {
      if (row.kind_black_to_move == SpecialKind::Interrupt && row.kind_white_to_move == SpecialKind::Interrupt &&
          row.result == GameResult::Paused) {
        return row_name(row);
      }
    }
  }
  return std::nullopt;
}

}  // namespace tavlon
