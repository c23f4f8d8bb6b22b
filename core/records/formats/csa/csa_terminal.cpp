#include "records/formats/csa/csa_terminal.h"

#include <array>
#include <vector>

#include "records/formats/csa/csa_statements.h"
#include "records/formats/terminal_table.h"
#include "text/unicode.h"

namespace tavlon {

namespace {

using enum SpecialKind;
using Winner = TerminalWinner;

// The names after the percent sign. An illegal action names the side that committed it.
constexpr std::array<TerminalRow, 14> CSA_TERMINALS{{
    {"TORYO", Resign, Resign, Winner::Opponent, GameResult::BlackWin},
    {"CHUDAN", Interrupt, Interrupt, Winner::Nobody, GameResult::Paused},
    {"SENNICHITE", RepetitionDraw, RepetitionDraw, Winner::Nobody, GameResult::DrawByRepetition},
    {"TIME_UP", Timeout, Timeout, Winner::Opponent, GameResult::BlackWinByTimeout},
    {"ILLEGAL_MOVE", WinByIllegalMove, WinByIllegalMove, Winner::Opponent, GameResult::BlackWinByIllegalMove},
    {"+ILLEGAL_ACTION", WinByIllegalMove, LoseByIllegalMove, Winner::Nobody, GameResult::WhiteWinByIllegalMove},
    {"-ILLEGAL_ACTION", LoseByIllegalMove, WinByIllegalMove, Winner::Nobody, GameResult::BlackWinByIllegalMove},
    {"JISHOGI", Impasse, Impasse, Winner::Nobody, GameResult::DrawByImpasse},
    {"KACHI", WinByDeclaration, WinByDeclaration, Winner::SideToMove, GameResult::BlackWinByDeclaration},
    {"HIKIWAKE", Draw, Draw, Winner::Nobody, GameResult::DrawByImpasse},
    {"MAX_MOVES", MaxMoves, MaxMoves, Winner::Nobody, GameResult::DrawByMaxPlies},
    {"TSUMI", Mate, Mate, Winner::Opponent, GameResult::BlackWin},
    {"FUZUMI", NoMate, NoMate, Winner::Nobody, GameResult::Paused},
    {"ERROR", Unknown, Unknown, Winner::Nobody, GameResult::Error},
}};

}  // namespace

SpecialMove parse_csa_special(std::string_view statement, Color side_to_move) {
  if (statement.starts_with('%')) {
    if (const TerminalRow* row = find_terminal_row(CSA_TERMINALS, statement.substr(1))) {
      return special_from_row(*row, side_to_move);
    }
  }
  const std::size_t name_start = statement.find_first_not_of('%');
  SpecialMove special;
  special.kind = SpecialMoveKind::unknown(name_start == std::string_view::npos ? std::string()
                                                                                : std::string(statement.substr(name_start)));
  special.result = GameResult::Paused;
  return special;
}

std::expected<std::optional<std::string>, CsaError> csa_terminal_line(const SpecialMove& special, Color side_to_move) {
  const auto line_of = [](std::string_view name) { return name.starts_with('%') ? std::string(name) : "%" + std::string(name); };
  const bool line_break = special.kind.name.find_first_of("\r\n") != std::string::npos;
  // The name is read back as the reader meets it: a comma or white space at its ends would
  // change the statement. A line break is refused below, should the name be chosen.
  std::optional<SpecialMove> unknown_name;
  if (special.kind.tag == SpecialKind::Unknown) {
    const std::string line = line_of(special.kind.name);
    const std::vector<std::string_view> statements = split_csa_statements(line);
    // The reader names the kind by the text after all leading percent signs, the writer prints it
    // after one: a name the table knows, or one beginning with "%", reads back as something else.
    if (line_break || (statements.size() == 1 && statements[0] == line && trim_unicode_white_space(line) == line)) {
      unknown_name = unknown_name_read_back(parse_csa_special(line, side_to_move), std::string_view(line).substr(1));
    }
  }
  const std::optional<TerminalName> name = name_terminal(CSA_TERMINALS, special, side_to_move, unknown_name, false);
  if (!name) return std::nullopt;
  if (name->text.find_first_of("\r\n") != std::string_view::npos) {
    return std::unexpected(CsaError::invalid_line("the terminal name holds a line break"));
  }
  return line_of(name->text);
}

}  // namespace tavlon
