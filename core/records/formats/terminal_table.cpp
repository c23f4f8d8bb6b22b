#include "records/formats/terminal_table.h"

#include <string>

namespace tavlon {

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

std::string_view terminal_name(SpecialKind kind) {
  switch (kind) {
    case SpecialKind::Interrupt: return "CHUDAN";
    case SpecialKind::Resign: return "TORYO";
    case SpecialKind::MaxMoves: return "MAX_MOVES";
    case SpecialKind::Impasse: return "JISHOGI";
    case SpecialKind::Draw: return "HIKIWAKE";
    case SpecialKind::RepetitionDraw: return "SENNICHITE";
    case SpecialKind::Mate: return "TSUMI";
    case SpecialKind::NoMate: return "FUZUMI";
    case SpecialKind::Timeout: return "TIME_UP";
    case SpecialKind::WinByIllegalMove:
    case SpecialKind::LoseByIllegalMove: return "ILLEGAL_MOVE";
    case SpecialKind::WinByDeclaration:
    case SpecialKind::WinByDefault:
    case SpecialKind::LoseByDefault:
    case SpecialKind::Try: return "KACHI";
    case SpecialKind::Unknown: return "";
  }
  return "";
}

}  // namespace tavlon
