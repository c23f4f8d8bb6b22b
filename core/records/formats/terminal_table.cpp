#include "records/formats/terminal_table.h"

#include <string>

namespace tavlon {

namespace {

constexpr bool decides_nothing(GameResult result) { return result == GameResult::Paused || result == GameResult::Invalid; }

// The two illegal-move kinds share their names: which side lost is the result's to say.
constexpr SpecialKind name_family(SpecialKind kind) {
  return kind == SpecialKind::LoseByIllegalMove ? SpecialKind::WinByIllegalMove : kind;
}

bool is_own_row(const TerminalRow& row, SpecialKind kind) {
  return kind != SpecialKind::Unknown &&
         (name_family(row.kind_black_to_move) == name_family(kind) || name_family(row.kind_white_to_move) == name_family(kind));
}

}  // namespace

SpecialMove special_from_row(const TerminalRow& row, Color side_to_move) {
  const SpecialKind kind = side_to_move == BLACK ? row.kind_black_to_move : row.kind_white_to_move;
  GameResult result = row.result;
  if (row.winner != TerminalWinner::Nobody) {
    const Color winner = row.winner == TerminalWinner::SideToMove ? side_to_move : ~side_to_move;
    result = GameResult(static_cast<uint8_t>(value_of(row.result) + winner));
  }
  SpecialMove special;
  special.kind = kind == SpecialKind::Unknown ? SpecialMoveKind::unknown(std::string(row.name)) : SpecialMoveKind(kind);
  special.result = result;
  return special;
}

std::optional<std::string_view> terminal_name_for(std::span<const TerminalRow> table, const SpecialMove& special,
                                                  Color side_to_move, GameResult unknown_name_result) {
  const SpecialKind kind = special.kind.tag;
  const auto reads_back = [&](const TerminalRow& row) { return special_from_row(row, side_to_move).result; };
  // The first own name whose read-back result passes the test.
  const auto own_name = [&](auto&& accepts) -> std::optional<std::string_view> {
    if (kind == SpecialKind::Unknown) {
      if (accepts(unknown_name_result)) return special.kind.name;
      return std::nullopt;
    }
    for (const TerminalRow& row : table) {
      if (is_own_row(row, kind) && accepts(reads_back(row))) return row.name;
    }
    return std::nullopt;
  };
  if (auto name = own_name([&](GameResult read) { return read == special.result; })) return name;
  if (special.result == GameResult::Invalid) return own_name([](GameResult) { return true; });
  if (special.result == GameResult::Paused) {
    if (auto name = own_name(decides_nothing)) return name;
  }
  for (const TerminalRow& row : table) {
    if (reads_back(row) == special.result) return row.name;
  }
  return std::nullopt;
}

}  // namespace tavlon
