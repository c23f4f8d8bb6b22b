/*
 * Translates between JKF's text codes and the program's values for piece kinds, start positions
 * and game endings. Presets and terminals each have one table that serves both reading and
 * writing, so a changed row changes both directions. Piece codes and the choice of a terminal's
 * row are left to helpers, with JKF's spellings and the treatment of unknown names decided here.
 * The writing side runs an unknown terminal's name through the reading function, so a change to
 * how names are read can also change what is written.
 */
#include "records/formats/jkf/jkf_vocabulary.h"

#include <array>
#include <algorithm>

#include "records/formats/piece_codes.h"
#include "records/formats/terminal_table.h"
#include "text/unicode_case.h"

namespace tavlon {

namespace {

using enum SpecialKind;
using Winner = TerminalWinner;

struct PresetName {
  std::string_view name;
  HandicapPreset preset;
};
// Each name and each preset stands in one row, so a lookup by either column leads back to the same
// row. A second row for a preset would be read but never written, since the search stops at the
// first match.
constexpr std::array<PresetName, 16> PRESETS{{
    {"HIRATE", HandicapPreset::Even},
    {"KY", HandicapPreset::Lance},
    {"KY_R", HandicapPreset::RightLance},
    {"KA", HandicapPreset::Bishop},
    {"HI", HandicapPreset::Rook},
    {"HIKY", HandicapPreset::RookLance},
    {"2", HandicapPreset::TwoPieces},
    {"3", HandicapPreset::ThreePieces},
    {"4", HandicapPreset::FourPieces},
    {"5", HandicapPreset::FivePieces},
    {"5_L", HandicapPreset::LeftFivePieces},
    {"6", HandicapPreset::SixPieces},
    {"7_L", HandicapPreset::SevenLeft},
    {"7_R", HandicapPreset::SevenRight},
    {"8", HandicapPreset::EightPieces},
    {"10", HandicapPreset::TenPieces},
}};

// Names after ASCII upper-casing, in the order the writer prefers them (CHUDAN before FUZUMI for a
// paused game). An illegal action names the side that committed it.
constexpr std::array<TerminalRow, 14> JKF_TERMINALS{{
    {"TORYO", Resign, Resign, Winner::Opponent, GameResult::BlackWin},
    {"TSUMI", Mate, Mate, Winner::Opponent, GameResult::BlackWin},
    {"KACHI", WinByDeclaration, WinByDeclaration, Winner::SideToMove, GameResult::BlackWinByDeclaration},
    {"ILLEGAL_MOVE", WinByIllegalMove, WinByIllegalMove, Winner::Opponent, GameResult::BlackWinByIllegalMove},
    {"TIME_UP", Timeout, Timeout, Winner::Opponent, GameResult::BlackWinByTimeout},
    {"SENNICHITE", RepetitionDraw, RepetitionDraw, Winner::Nobody, GameResult::DrawByRepetition},
    {"HIKIWAKE", Draw, Draw, Winner::Nobody, GameResult::DrawByRepetition},
    {"JISHOGI", Impasse, Impasse, Winner::Nobody, GameResult::DrawByImpasse},
    {"MAX_MOVES", MaxMoves, MaxMoves, Winner::Nobody, GameResult::DrawByMaxPlies},
    {"CHUDAN", Interrupt, Interrupt, Winner::Nobody, GameResult::Paused},
    {"FUZUMI", NoMate, NoMate, Winner::Nobody, GameResult::Paused},
    {"ERROR", Interrupt, Interrupt, Winner::Nobody, GameResult::Error},
    {"+ILLEGAL_ACTION", WinByIllegalMove, LoseByIllegalMove, Winner::Nobody, GameResult::WhiteWinByIllegalMove},
    {"-ILLEGAL_ACTION", LoseByIllegalMove, WinByIllegalMove, Winner::Nobody, GameResult::BlackWinByIllegalMove},
}};

// Changes only the bytes a to z ('t', 116, becomes 116 - 97 + 65 = 84, 'T'), so signs, underscores
// and the bytes of multi-byte UTF-8 characters pass through untouched.
std::string ascii_upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

std::optional<PieceType> piece_type_from_code(std::string_view code) {
  // "GY" is not a CSA code, so it is caught before the CSA lookup.
  return code == "GY" ? KING : piece_type_from_csa(code);
}

std::string_view jkf_preset_name(HandicapPreset preset) {
  const auto row = std::ranges::find(PRESETS, preset, &PresetName::preset);
  // The empty view tells the writer to emit "OTHER" with the full board and hands.
  return row == PRESETS.end() ? std::string_view{} : row->name;
}

std::optional<HandicapPreset> jkf_preset_from_name(std::string_view name) {
  // Case counts here, unlike in terminal names: "hirate" finds no row.
  const auto row = std::ranges::find(PRESETS, name, &PresetName::name);
  if (row == PRESETS.end()) return std::nullopt;
  return row->preset;
}

SpecialMove jkf_special_from_name(std::string_view name, Color side_to_move) {
  SpecialMove special;
  if (const TerminalRow* row = find_terminal_row(JKF_TERMINALS, ascii_upper(name))) {
    special = special_from_row(*row, side_to_move);
  } else {
    special.kind = SpecialMoveKind::unknown(std::string(name));
    special.result = GameResult::Invalid;
  }
  // Set after both branches, because the row's result replaces the whole object and would discard
  // an earlier value.
  special.raw = std::string(name);
  return special;
}

std::optional<std::string> jkf_special_name(const SpecialMove& special, Color side_to_move, bool interrupt_when_unnamed) {
  // An Unknown kind's name is written upper-cased; one the table knows once upper-cased reads
  // back as the table's kind.
  std::optional<SpecialMove> unknown_name;
  if (special.kind.tag == SpecialKind::Unknown) {
    // Upper-cased before the read-back so that the text tested is the text written; the reader
    // itself folds only ASCII letters.
    const std::string written = to_unicode_upper(special.kind.name);
    unknown_name = unknown_name_read_back(jkf_special_from_name(written, side_to_move), written);
  }
  const std::optional<TerminalName> name =
      name_terminal(JKF_TERMINALS, special, side_to_move, unknown_name, interrupt_when_unnamed);
  if (!name) return std::nullopt;
  // Table names are already upper case and stay as they are; this matters for an Unknown kind's
  // own name.
  return to_unicode_upper(name->text);
}

}  // namespace tavlon
