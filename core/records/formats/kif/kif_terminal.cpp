/*
 * Translates between the endings of a game and the Japanese words KIF uses for them, in both
 * directions. KIF_WORDS holds the words of the move table and RESULT_LINES the wording of the
 * closing まで line, with placeholders for the sides. Writing picks a name from one table through
 * name_terminal, and for the closing line render_sides then fills in the sides. Reading a move
 * table line looks its word up in KIF_WORDS, while a closing line is matched by substring rules in
 * a fixed order. An unrecognised word or ending name is kept as Unknown with the game paused.
 */
#include "records/formats/kif/kif_terminal.h"

#include <array>
#include <utility>

#include "records/formats/kif/kif_move_line.h"
#include "records/formats/kif/kif_text.h"
#include "records/time_control.h"
#include "text/unicode.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

using enum SpecialKind;
using Winner = TerminalWinner;

// The words of the move table, in the order the writer prefers them, then spellings it only
// reads: 詰み and 詰 read as a resignation, so a mate is written as one, which reads back as
// written. 引き分け, the word for a draw, reads as a name of its own.
constexpr std::array<TerminalRow, 17> KIF_WORDS{{
    {"中断", Interrupt, Interrupt, Winner::Nobody, GameResult::Paused},
    {"投了", Resign, Resign, Winner::Opponent, GameResult::BlackWin},
    {"最大手数", MaxMoves, MaxMoves, Winner::Nobody, GameResult::DrawByMaxPlies},
    {"持将棋", Impasse, Impasse, Winner::Nobody, GameResult::DrawByImpasse},
    {"引き分け", Unknown, Unknown, Winner::Nobody, GameResult::Paused, Draw},
    {"千日手", RepetitionDraw, RepetitionDraw, Winner::Nobody, GameResult::DrawByRepetition},
    {"不詰", NoMate, NoMate, Winner::Nobody, GameResult::Paused},
    {"切れ負け", Timeout, Timeout, Winner::Opponent, GameResult::BlackWinByTimeout},
    {"反則勝ち", WinByIllegalMove, WinByIllegalMove, Winner::SideToMove, GameResult::BlackWinByIllegalMove},
    {"反則負け", LoseByIllegalMove, LoseByIllegalMove, Winner::Opponent, GameResult::BlackWinByIllegalMove},
    {"入玉勝ち", WinByDeclaration, WinByDeclaration, Winner::SideToMove, GameResult::BlackWinByDeclaration},
    {"不戦勝", WinByDefault, WinByDefault, Winner::SideToMove, GameResult::BlackWinByForfeit},
    {"不戦敗", LoseByDefault, LoseByDefault, Winner::Opponent, GameResult::BlackWinByForfeit},
    {"トライ", Try, Try, Winner::SideToMove, GameResult::BlackWinByTryRule, std::nullopt, true},
    {"詰み", Resign, Resign, Winner::Opponent, GameResult::BlackWin},
    {"詰", Resign, Resign, Winner::Opponent, GameResult::BlackWin},
    {"入玉宣言", WinByDeclaration, WinByDeclaration, Winner::SideToMove, GameResult::BlackWinByDeclaration},
}};

constexpr std::string_view MOVER = "{mover}";
constexpr std::string_view OPPONENT = "{opponent}";

// What the result lines say after "まで{n}手で", {mover} and {opponent} standing for the side to
// move at the end and the other side, in the order the writers prefer them. Each reads back
// through parse_kif_result_line as its row says; a mate is written as a resignation, as 詰み
// reads.
constexpr std::array<TerminalRow, 20> RESULT_LINES{{
    {"中断", Interrupt, Interrupt, Winner::Nobody, GameResult::Paused},
    {"{opponent}の勝ち", Resign, Resign, Winner::Opponent, GameResult::BlackWin},
    {"{mover}の勝ち", Resign, Resign, Winner::SideToMove, GameResult::BlackWin},
    {"最大手数", MaxMoves, MaxMoves, Winner::Nobody, GameResult::DrawByMaxPlies},
    {"持将棋", Impasse, Impasse, Winner::Nobody, GameResult::DrawByImpasse},
    {"引き分け", Unknown, Unknown, Winner::Nobody, GameResult::Paused, Draw},
    {"千日手", RepetitionDraw, RepetitionDraw, Winner::Nobody, GameResult::DrawByRepetition},
    {"不詰", NoMate, NoMate, Winner::Nobody, GameResult::Paused},
    {"時間切れにより{opponent}の勝ち", Timeout, Timeout, Winner::Opponent, GameResult::BlackWinByTimeout},
    {"時間切れにより{mover}の勝ち", Timeout, Timeout, Winner::SideToMove, GameResult::BlackWinByTimeout},
    {"{mover}の反則勝ち", WinByIllegalMove, WinByIllegalMove, Winner::SideToMove, GameResult::BlackWinByIllegalMove},
    {"{mover}の反則負け", LoseByIllegalMove, LoseByIllegalMove, Winner::Opponent, GameResult::BlackWinByIllegalMove},
    {"{mover}の入玉勝ち", WinByDeclaration, WinByDeclaration, Winner::SideToMove, GameResult::BlackWinByDeclaration},
    {"{opponent}の入玉勝ち", WinByDeclaration, WinByDeclaration, Winner::Opponent, GameResult::BlackWinByDeclaration},
    {"{mover}の不戦勝", WinByDefault, WinByDefault, Winner::SideToMove, GameResult::BlackWinByForfeit},
    {"{opponent}の不戦勝", WinByDefault, WinByDefault, Winner::Opponent, GameResult::BlackWinByForfeit},
    {"{mover}の不戦敗", LoseByDefault, LoseByDefault, Winner::Opponent, GameResult::BlackWinByForfeit},
    {"{opponent}の不戦敗", LoseByDefault, LoseByDefault, Winner::SideToMove, GameResult::BlackWinByForfeit},
    {"{mover}のトライ", Try, Try, Winner::SideToMove, GameResult::BlackWinByTryRule},
    {"{opponent}のトライ", Try, Try, Winner::Opponent, GameResult::BlackWinByTryRule},
}};

SpecialMove special(SpecialMoveKind kind, GameResult result) { return {std::nullopt, std::move(kind), result}; }

// Comparing bytes is enough for UTF-8, where the encoding of one character cannot match from the
// middle of another.
bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// Gives the even-game names whatever the handicap; known_result_line reads these back and the
// handicap names besides.
std::string_view side_word(Color c) { return c == BLACK ? "先手" : "後手"; }

// A result line's name with its side placeholders filled in.
std::string render_sides(std::string_view name, Color us) {
  std::string text(name);
  for (const auto& [placeholder, side] : {std::pair{MOVER, us}, std::pair{OPPONENT, ~us}}) {
    // With Black to move, 時間切れにより{opponent}の勝ち becomes 時間切れにより後手の勝ち. An absent placeholder is
    // skipped, so a name without sides passes through unchanged.
    if (const std::size_t at = text.find(placeholder); at != std::string::npos) text.replace(at, placeholder.size(), side_word(side));
  }
  return text;
}

// The rules that recognise a known ending, first match deciding; nothing when none does.
std::optional<SpecialMove> known_result_line(std::string_view line, Color us) {
  // Handicap games name the sides 下手 (Black) and 上手 (White).
  const bool black = contains(line, "先手") || contains(line, "下手");
  const bool white = contains(line, "後手") || contains(line, "上手");
  // Picks the result by the side the line names: Black's if both sides appear, nothing if neither
  // does. Rules that test the returned value go on to the later rules when no side is named; rules
  // that return it directly end the search.
  const auto by_side = [&](SpecialMoveKind kind, GameResult if_black, GameResult if_white) -> std::optional<SpecialMove> {
    if (black) return special(kind, if_black);
    if (white) return special(std::move(kind), if_white);
    return std::nullopt;
  };
  // The particular wins have to come before the plain 勝ち rule at the end: 時間切れにより先手の勝ち contains 勝ち
  // as well and would otherwise read as a resignation.
  if (contains(line, "時間切れ")) {
    if (auto s = by_side(Timeout, GameResult::BlackWinByTimeout, GameResult::WhiteWinByTimeout)) return s;
  }
  if (contains(line, "千日手")) return special(RepetitionDraw, GameResult::DrawByRepetition);
  if (contains(line, "最大手数")) return special(MaxMoves, GameResult::DrawByMaxPlies);
  if (contains(line, "持将棋")) return special(Impasse, GameResult::DrawByImpasse);
  if (contains(line, "中断")) return special(Interrupt, GameResult::Paused);
  if (contains(line, "入玉宣言") || contains(line, "入玉勝ち")) {
    return by_side(WinByDeclaration, GameResult::BlackWinByDeclaration, GameResult::WhiteWinByDeclaration);
  }
  if (contains(line, "トライ")) {
    if (auto s = by_side(Try, GameResult::BlackWinByTryRule, GameResult::WhiteWinByTryRule)) return s;
  }
  if (contains(line, "不戦勝")) {
    if (auto s = by_side(WinByDefault, GameResult::BlackWinByForfeit, GameResult::WhiteWinByForfeit)) return s;
  }
  if (contains(line, "不戦敗")) {
    // The side named is the loser here, so the two results are swapped: 先手の不戦敗 is a forfeit win
    // for White.
    if (auto s = by_side(LoseByDefault, GameResult::WhiteWinByForfeit, GameResult::BlackWinByForfeit)) return s;
  }
  if (contains(line, "反則勝ち")) {
    if (auto s = by_side(WinByIllegalMove, GameResult::BlackWinByIllegalMove, GameResult::WhiteWinByIllegalMove)) return s;
  }
  if (contains(line, "反則負け")) {
    // Swapped in the same way: 後手の反則負け gives LoseByIllegalMove with BlackWinByIllegalMove.
    if (auto s = by_side(LoseByIllegalMove, GameResult::WhiteWinByIllegalMove, GameResult::BlackWinByIllegalMove)) return s;
  }
  // Must be tested before the 詰 endings, because 不詰 ends with 詰 too and would read as a
  // resignation.
  if (contains(line, "不詰")) return special(NoMate, GameResult::Paused);
  // "詰み" is what the writer prints for a mate; both read as the word 詰.
  if (line.ends_with("詰") || line.ends_with("詰み")) return kif_terminal_word("詰", us);
  // A win without a stated reason reads as a resignation by the other side: まで77手で先手の勝ち gives
  // Resign with BlackWin.
  if (contains(line, "勝ち")) return by_side(Resign, GameResult::BlackWin, GameResult::WhiteWin);
  return std::nullopt;
}

// The name of a line "まで{n}手で{name}", trimmed; nothing for any other line or an empty name.
std::optional<std::string_view> result_line_name(std::string_view line) {
  static constexpr std::string_view MOVES = "手で";
  // Splits at the first 手で and does not check the count before it: まで10手で引き分け yields 引き分け. The
  // name is a view into the line.
  const std::size_t at = line.find(MOVES);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view name = trim_unicode_white_space(line.substr(at + MOVES.size()));
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace

SpecialMove kif_terminal_word(std::string_view word, Color us) {
  if (const TerminalRow* row = find_terminal_row(KIF_WORDS, word)) return special_from_row(*row, us);
  // A word outside the table is not an error. It is copied into the kind, so the entry does not
  // depend on the caller's text staying alive.
  return special(SpecialMoveKind::unknown(std::string(word)), GameResult::Paused);
}

// The result pairs the word with what it reads back as. KifLineVisitor::terminal builds the result
// line from that read-back rather than from the stored ending, so that both lines agree, and
// writes neither line when nothing is returned here.
std::optional<TerminalName> kif_terminal_word_for(const SpecialMove& special, Color us,
                                                  const std::optional<SpecialMove>& unknown_word,
                                                  bool interrupt_when_unnamed) {
  return name_terminal(KIF_WORDS, special, us, unknown_word, interrupt_when_unnamed);
}

std::string kif_result_line(std::size_t move_count, std::string_view name) {
  return format_text("まで{}手で{}", move_count, name);
}

// move_count leaves out the terminal itself: after 10 moves the terminal line is numbered 11 and
// this line says まで10手で. With Black to move, the name {opponent}の勝ち gives まで10手で後手の勝ち.
std::optional<std::string> kif_result_line_for(const SpecialMove& special, Color us, std::size_t move_count,
                                               const std::optional<SpecialMove>& unknown_line,
                                               bool interrupt_when_unnamed) {
  const std::optional<TerminalName> name = name_terminal(RESULT_LINES, special, us, unknown_line, interrupt_when_unnamed);
  if (!name) return std::nullopt;
  return kif_result_line(move_count, render_sides(name->text, us));
}

std::optional<SpecialMove> parse_kif_result_line(std::string_view line, Color us) {
  line = trim_unicode_white_space(line);
  if (!line.starts_with("まで")) return std::nullopt;
  // Known endings go first, because the fallback below takes any name after 手で and would turn
  // まで10手で千日手 into an Unknown. A まで line with no known ending and no name after 手で gives nothing.
  if (auto known = known_result_line(line, us)) return known;
  if (const auto name = result_line_name(line)) return special(SpecialMoveKind::unknown(std::string(*name)), GameResult::Paused);
  return std::nullopt;
}

// Checks the shape of the line and not whether the word is known, so other numbered text can come
// back as Unknown. A caller that wants particular endings has to test the kind, as
// refused_move_ending does.
std::optional<ParsedKifSpecial> parse_kif_special_line(std::string_view line, Color us) {
  // The views below point into this local copy, so the returned value must not keep one; the kind
  // of an unknown word owns its string.
  const std::string normalized = normalize_kif_piece_names(line);
  std::string_view text = trim_unicode_white_space_start(normalized);
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  const std::string_view rest = trim_unicode_white_space_start(text);
  // Equal sizes mean no white space was skipped, so 10投了 is refused while 10 投了 goes on. A line of
  // digits alone also stops here.
  if (rest.size() == text.size()) return std::nullopt;
  // The word runs to the first white space or opening bracket.
  std::size_t end = 0;
  // Steps by whole characters, so that the cut never falls inside a multi-byte one. 0xFF08 is the
  // full-width opening bracket.
  while (end < rest.size()) {
    const Utf8Char c = decode_utf8(rest, end);
    if (is_unicode_white_space(c.code_point) || c.code_point == '(' || c.code_point == 0xFF08) break;
    end += c.length;
  }
  const std::string_view word = rest.substr(0, end);
  if (word.empty()) return std::nullopt;
  const TerminalRow* row = find_terminal_row(KIF_WORDS, word);
  // トライ is the one row of KIF_WORDS that sets this flag; an unknown word has no row and leaves it
  // false.
  ParsedKifSpecial parsed{kif_terminal_word(word, us), std::nullopt, row != nullptr && row->winner_from_result_line};
  const std::string_view after = rest.substr(end);
  // In "( 0:05/00:01:23)" the move's time is the 0:05 before the slash, and the running total
  // after it is ignored. The ASCII bracket is looked for first, then the full-width one, and a
  // column that is never closed runs to the end of the line.
  std::size_t open = after.find('(');
  std::size_t open_size = 1;
  if (open == std::string_view::npos) {
    open = after.find("（");
    open_size = std::string_view("（").size();
  }
  if (open != std::string_view::npos) {
    std::string_view column = after.substr(open + open_size);
    std::size_t close = column.find(')');
    if (close == std::string_view::npos) close = column.find("）");
    column = column.substr(0, close);
    const std::size_t slash = column.find('/');
    if (slash != std::string_view::npos) {
      const std::string_view part = trim_unicode_white_space(column.substr(0, slash));
      // A part without a colon is not taken as a time: (5/10) leaves time_ms empty.
      if (contains(part, ":") || contains(part, FULLWIDTH_COLON)) parsed.time_ms = parse_elapsed_time(part);
    }
  }
  return parsed;
}

}  // namespace tavlon
