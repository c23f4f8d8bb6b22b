#include "records/formats/usi/usi_special_token.h"

#include <algorithm>
#include <array>
#include <string>

#include "records/formats/terminal_table.h"

namespace tavlon {

namespace {

using enum SpecialKind;
using Winner = TerminalWinner;

// The tokens in lower case, in the order the writer prefers them. draw reads as a repetition
// draw but is the token of a draw; win, a declaration, is also the token of a try.
constexpr std::array<TerminalRow, 17> TOKENS{{
    {"interrupt", Interrupt, Interrupt, Winner::Nobody, GameResult::Paused},
    {"resign", Resign, Resign, Winner::Opponent, GameResult::BlackWin},
    {"max_moves", MaxMoves, MaxMoves, Winner::Nobody, GameResult::DrawByMaxPlies},
    {"jishogi", Impasse, Impasse, Winner::Nobody, GameResult::DrawByImpasse},
    {"sennichite", RepetitionDraw, RepetitionDraw, Winner::Nobody, GameResult::DrawByRepetition},
    {"draw", RepetitionDraw, RepetitionDraw, Winner::Nobody, GameResult::DrawByRepetition, Draw},
    {"mate", Mate, Mate, Winner::Opponent, GameResult::BlackWin},
    {"nomate", NoMate, NoMate, Winner::Nobody, GameResult::DrawByMaxPlies},
    {"time_up", Timeout, Timeout, Winner::Opponent, GameResult::BlackWinByTimeout},
    {"win", WinByDeclaration, WinByDeclaration, Winner::SideToMove, GameResult::BlackWinByDeclaration},
    {"win", WinByDeclaration, WinByDeclaration, Winner::SideToMove, GameResult::BlackWinByDeclaration, Try},
    {"timeout", Timeout, Timeout, Winner::Opponent, GameResult::BlackWinByTimeout},
    {"repetition", RepetitionDraw, RepetitionDraw, Winner::Nobody, GameResult::DrawByRepetition},
    {"impasse", Impasse, Impasse, Winner::Nobody, GameResult::DrawByImpasse},
    {"maxmoves", MaxMoves, MaxMoves, Winner::Nobody, GameResult::DrawByMaxPlies},
    {"no_mate", NoMate, NoMate, Winner::Nobody, GameResult::DrawByMaxPlies},
    {"chudan", Interrupt, Interrupt, Winner::Nobody, GameResult::Paused},
}};

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_case(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), ascii_lower);
  return lower;
}

}  // namespace

std::optional<SpecialMove> parse_usi_special_token(std::string_view token, Color side_to_move) {
  const TerminalRow* row = find_terminal_row(TOKENS, lower_case(token));
  if (row == nullptr) return std::nullopt;
  SpecialMove special = special_from_row(*row, side_to_move);
  special.raw = std::string(token);
  return special;
}

std::optional<std::string> usi_terminal_token(const SpecialMove& special, Color side_to_move) {
  // A raw token that reads back as the stored result is kept as it was written.
  if (special.raw) {
    if (const auto read = parse_usi_special_token(*special.raw, side_to_move); read && read->result == special.result) {
      return *special.raw;
    }
  }
  // An unknown name is written in lower case; one that is no token would read back as a move.
  std::optional<SpecialMove> unknown_name;
  if (special.kind.tag == SpecialKind::Unknown) unknown_name = parse_usi_special_token(special.kind.name, side_to_move);
  const std::optional<TerminalName> name = name_terminal(TOKENS, special, side_to_move, unknown_name, false);
  if (!name) return std::nullopt;
  return lower_case(name->text);
}

}  // namespace tavlon
