#include "records/formats/usi/usi_special_token.h"

#include <array>
#include <string>

namespace tavlon {

namespace {

// How a token's result depends on the side to move.
enum class TokenWinner : uint8_t { SideToMove, Opponent, Nobody };

struct TokenRow {
  std::string_view token;
  SpecialKind kind;
  TokenWinner winner;
  // The result when nobody wins; for a winner, Black's result (White's is the next value).
  GameResult result;
};

constexpr std::array<TokenRow, 16> TOKENS{{
    {"win", SpecialKind::WinByDeclaration, TokenWinner::SideToMove, GameResult::BlackWinByDeclaration},
    {"resign", SpecialKind::Resign, TokenWinner::Opponent, GameResult::BlackWin},
    {"mate", SpecialKind::Mate, TokenWinner::Opponent, GameResult::BlackWin},
    {"time_up", SpecialKind::Timeout, TokenWinner::Opponent, GameResult::BlackWinByTimeout},
    {"timeout", SpecialKind::Timeout, TokenWinner::Opponent, GameResult::BlackWinByTimeout},
    {"draw", SpecialKind::RepetitionDraw, TokenWinner::Nobody, GameResult::DrawByRepetition},
    {"sennichite", SpecialKind::RepetitionDraw, TokenWinner::Nobody, GameResult::DrawByRepetition},
    {"repetition", SpecialKind::RepetitionDraw, TokenWinner::Nobody, GameResult::DrawByRepetition},
    {"jishogi", SpecialKind::Impasse, TokenWinner::Nobody, GameResult::DrawByImpasse},
    {"impasse", SpecialKind::Impasse, TokenWinner::Nobody, GameResult::DrawByImpasse},
    {"max_moves", SpecialKind::MaxMoves, TokenWinner::Nobody, GameResult::DrawByMaxPlies},
    {"maxmoves", SpecialKind::MaxMoves, TokenWinner::Nobody, GameResult::DrawByMaxPlies},
    {"nomate", SpecialKind::NoMate, TokenWinner::Nobody, GameResult::DrawByMaxPlies},
    {"no_mate", SpecialKind::NoMate, TokenWinner::Nobody, GameResult::DrawByMaxPlies},
    {"interrupt", SpecialKind::Interrupt, TokenWinner::Nobody, GameResult::Paused},
    {"chudan", SpecialKind::Interrupt, TokenWinner::Nobody, GameResult::Paused},
}};

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ascii_lower(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) { return ascii_lower(a) == b; });
}

GameResult result_for(const TokenRow& row, Color side_to_move) {
  if (row.winner == TokenWinner::Nobody) return row.result;
  const Color winner = row.winner == TokenWinner::SideToMove ? side_to_move : ~side_to_move;
  return GameResult(static_cast<uint8_t>(value_of(row.result) + (winner == WHITE ? 1 : 0)));
}

}  // namespace

std::optional<SpecialMove> parse_usi_special_token(std::string_view token, Color side_to_move) {
  for (const TokenRow& row : TOKENS) {
    if (equals_ascii_lower(token, row.token)) {
      return SpecialMove{std::string(token), SpecialMoveKind(row.kind), result_for(row, side_to_move)};
    }
  }
  return std::nullopt;
}

namespace {

// The token of a kind; empty for the four kinds that have none.
std::string usi_special_token_of(const SpecialMoveKind& kind) {
  switch (kind.tag) {
    case SpecialKind::Interrupt: return "interrupt";
    case SpecialKind::Resign: return "resign";
    case SpecialKind::MaxMoves: return "max_moves";
    case SpecialKind::Impasse: return "jishogi";
    case SpecialKind::Draw: return "draw";
    case SpecialKind::RepetitionDraw: return "sennichite";
    case SpecialKind::Mate: return "mate";
    case SpecialKind::NoMate: return "nomate";
    case SpecialKind::Timeout: return "time_up";
    case SpecialKind::WinByDeclaration:
    case SpecialKind::Try: return "win";
    case SpecialKind::Unknown: {
      std::string name = kind.name;
      for (char& c : name) c = ascii_lower(c);
      return name;
    }
    case SpecialKind::WinByIllegalMove:
    case SpecialKind::LoseByIllegalMove:
    case SpecialKind::WinByDefault:
    case SpecialKind::LoseByDefault: break;
  }
  return "";
}

}  // namespace

std::optional<std::string> usi_terminal_token(const SpecialMove& special, Color side_to_move) {
  // A raw token that reads back as a terminal is kept as it was written.
  if (special.raw && parse_usi_special_token(*special.raw, side_to_move)) return *special.raw;
  std::string token = usi_special_token_of(special.kind);
  if (token.empty()) return std::nullopt;
  return token;
}

}  // namespace tavlon
