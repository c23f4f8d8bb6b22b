/*
 * Converts game results to and from bytes and names by linear search of one constant table. The
 * two parsers return nullopt when no row matches, while the two name functions go through
 * names_of, which expects a row to exist.
 */
#include "types/game_result.h"

#include <algorithm>
#include <array>

namespace tavlon {

namespace {

struct GameResultNames {
  GameResult result;
  std::string_view member;
  std::string_view variant;
};

// Keep the size equal to the number of rows: a larger one would add value-initialized entries with
// empty names, and empty text would then parse as BlackWin.
constexpr std::array<GameResultNames, 18> GAME_RESULT_NAMES{{
    {GameResult::BlackWin, "BLACK_WIN", "BlackWin"},
    {GameResult::WhiteWin, "WHITE_WIN", "WhiteWin"},
    {GameResult::DrawByRepetition, "DRAW_BY_REPETITION", "DrawByRepetition"},
    {GameResult::Error, "ERROR", "Error"},
    {GameResult::BlackWinByDeclaration, "BLACK_WIN_BY_DECLARATION", "BlackWinByDeclaration"},
    {GameResult::WhiteWinByDeclaration, "WHITE_WIN_BY_DECLARATION", "WhiteWinByDeclaration"},
    {GameResult::DrawByMaxPlies, "DRAW_BY_MAX_PLIES", "DrawByMaxPlies"},
    {GameResult::Invalid, "INVALID", "Invalid"},
    {GameResult::BlackWinByForfeit, "BLACK_WIN_BY_FORFEIT", "BlackWinByForfeit"},
    {GameResult::WhiteWinByForfeit, "WHITE_WIN_BY_FORFEIT", "WhiteWinByForfeit"},
    {GameResult::DrawByImpasse, "DRAW_BY_IMPASSE", "DrawByImpasse"},
    {GameResult::Paused, "PAUSED", "Paused"},
    {GameResult::BlackWinByIllegalMove, "BLACK_WIN_BY_ILLEGAL_MOVE", "BlackWinByIllegalMove"},
    {GameResult::WhiteWinByIllegalMove, "WHITE_WIN_BY_ILLEGAL_MOVE", "WhiteWinByIllegalMove"},
    {GameResult::BlackWinByTimeout, "BLACK_WIN_BY_TIMEOUT", "BlackWinByTimeout"},
    {GameResult::WhiteWinByTimeout, "WHITE_WIN_BY_TIMEOUT", "WhiteWinByTimeout"},
    {GameResult::BlackWinByTryRule, "BLACK_WIN_BY_TRY_RULE", "BlackWinByTryRule"},
    {GameResult::WhiteWinByTryRule, "WHITE_WIN_BY_TRY_RULE", "WhiteWinByTryRule"},
}};

// The search result is dereferenced without an end test, which holds because every enumerator has
// a row; a new enumerator needs one too.
const GameResultNames& names_of(GameResult result) {
  return *std::ranges::find(GAME_RESULT_NAMES, result, &GameResultNames::result);
}

// Unlike std::toupper, this ignores the locale and takes negative char values, which it returns
// unchanged.
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::optional<GameResult> game_result_from_value(uint8_t value) {
  // The byte is compared with each row's value, not used as an index, since the values have gaps:
  // 16 is found at index 14, while 14 matches nothing.
  const auto found = std::ranges::find(GAME_RESULT_NAMES, value,
                                       [](const GameResultNames& names) { return value_of(names.result); });
  if (found == GAME_RESULT_NAMES.end()) return std::nullopt;
  return found->result;
}

std::optional<GameResult> game_result_from_str(std::string_view name) {
  // Only ASCII letters fold, so a member name matches byte for byte after folding.
  const auto found = std::ranges::find_if(GAME_RESULT_NAMES, [name](const GameResultNames& names) {
    // Only the input is folded, as the table's member names are already upper case: "Black_Win"
    // matches, but "BlackWin" lacks the underscore and does not.
    return std::ranges::equal(name, names.member, [](char a, char b) { return ascii_upper(a) == b; });
  });
  if (found == GAME_RESULT_NAMES.end()) return std::nullopt;
  return found->result;
}

// The view points at a string literal, so it stays valid for the whole run.
std::string_view member_name(GameResult result) { return names_of(result).member; }

std::string debug_string(GameResult result) { return std::string(names_of(result).variant); }

}  // namespace tavlon
