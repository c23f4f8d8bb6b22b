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

// Terminal words by kind 0-14; Unknown writes its own name.
constexpr std::array<std::string_view, 15> TERMINAL_WORDS{
    "中断", "投了", "最大手数", "持将棋", "引き分け", "千日手", "詰み", "不詰", "切れ負け",
    "反則勝ち", "反則負け", "入玉勝ち", "不戦勝", "不戦敗", "トライ",
};

constexpr GameResult win_of(Color c, GameResult black, GameResult white) { return c == BLACK ? black : white; }

SpecialMove special(SpecialMoveKind kind, GameResult result) { return {std::nullopt, std::move(kind), result}; }

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

std::string_view side_word(Color c) { return c == BLACK ? "先手" : "後手"; }

// The winner the stored result names, for the kinds whose words name a side by the result
// rather than by the side to move.
std::optional<Color> named_winner(const SpecialMove& special) {
  if (is_black_win(special.result)) return BLACK;
  if (is_white_win(special.result)) return WHITE;
  return std::nullopt;
}

}  // namespace

std::string kif_terminal_word_of(const SpecialMoveKind& kind) {
  if (kind.tag == SpecialKind::Unknown) return kind.name;
  return std::string(TERMINAL_WORDS[static_cast<std::size_t>(kind.tag)]);
}

std::string kif_terminal_word_written(const SpecialMove& special, Color us) {
  // An illegal move or a forfeit is written as the side to move winning or losing, whichever
  // reads back as the stored winner.
  const std::optional<Color> winner = named_winner(special);
  switch (special.kind.tag) {
    case SpecialKind::WinByIllegalMove:
    case SpecialKind::LoseByIllegalMove:
      if (winner) return *winner == us ? "反則勝ち" : "反則負け";
      break;
    case SpecialKind::WinByDefault:
    case SpecialKind::LoseByDefault:
      if (winner) return *winner == us ? "不戦勝" : "不戦敗";
      break;
    default: break;
  }
  return kif_terminal_word_of(special.kind);
}

namespace {

// The stored terminal when `reads_back` gives its result, else the first kind written with the
// same result that does; nothing when none does.
template <class ReadsBack>
std::optional<SpecialMove> terminal_read_back_as_stored(const SpecialMove& stored, ReadsBack reads_back) {
  if (stored.result == GameResult::Invalid || reads_back(stored) == stored.result) return stored;
  for (std::size_t kind = 0; kind < TERMINAL_WORDS.size(); ++kind) {
    const SpecialMove candidate = special(SpecialKind(static_cast<uint8_t>(kind)), stored.result);
    if (reads_back(candidate) == stored.result) return candidate;
  }
  return std::nullopt;
}

}  // namespace

std::optional<SpecialMove> kif_written_terminal(const SpecialMove& stored, Color us) {
  return terminal_read_back_as_stored(stored, [us](const SpecialMove& candidate) -> std::optional<GameResult> {
    return kif_terminal_word(kif_terminal_word_written(candidate, us), us).result;
  });
}

std::optional<SpecialMove> ki2_written_terminal(const SpecialMove& stored, Color us, std::size_t move_count) {
  const auto reads_back = [us, move_count](const SpecialMove& candidate) -> std::optional<GameResult> {
    const auto read = parse_kif_result_line(kif_result_line(candidate, us, move_count), us);
    return read ? std::optional<GameResult>(read->result) : std::nullopt;
  };
  if (auto written = terminal_read_back_as_stored(stored, reads_back)) return written;
  if (!reads_back(stored)) return stored;
  return std::nullopt;
}

SpecialMove kif_terminal_word(std::string_view word, Color us) {
  const Color them = ~us;
  if (word == "投了" || word == "詰み" || word == "詰") {
    return special(SpecialKind::Resign, win_of(them, GameResult::BlackWin, GameResult::WhiteWin));
  }
  if (word == "中断") return special(SpecialKind::Interrupt, GameResult::Paused);
  if (word == "不詰") return special(SpecialKind::NoMate, GameResult::Paused);
  if (word == "不戦勝") {
    return special(SpecialKind::WinByDefault, win_of(us, GameResult::BlackWinByForfeit, GameResult::WhiteWinByForfeit));
  }
  if (word == "不戦敗") {
    return special(SpecialKind::LoseByDefault, win_of(them, GameResult::BlackWinByForfeit, GameResult::WhiteWinByForfeit));
  }
  if (word == "千日手") return special(SpecialKind::RepetitionDraw, GameResult::DrawByRepetition);
  if (word == "持将棋") return special(SpecialKind::Impasse, GameResult::DrawByImpasse);
  // As a declaration: the side to move claims the win.
  if (word == "トライ") return special(SpecialKind::Try, win_of(us, GameResult::BlackWinByTryRule, GameResult::WhiteWinByTryRule));
  if (word == "切れ負け") {
    return special(SpecialKind::Timeout, win_of(them, GameResult::BlackWinByTimeout, GameResult::WhiteWinByTimeout));
  }
  if (word == "反則勝ち") {
    return special(SpecialKind::WinByIllegalMove,
                   win_of(us, GameResult::BlackWinByIllegalMove, GameResult::WhiteWinByIllegalMove));
  }
  if (word == "反則負け") {
    return special(SpecialKind::LoseByIllegalMove,
                   win_of(them, GameResult::BlackWinByIllegalMove, GameResult::WhiteWinByIllegalMove));
  }
  if (word == "入玉宣言" || word == "入玉勝ち") {
    return special(SpecialKind::WinByDeclaration,
                   win_of(us, GameResult::BlackWinByDeclaration, GameResult::WhiteWinByDeclaration));
  }
  if (word == "最大手数") return special(SpecialKind::MaxMoves, GameResult::DrawByMaxPlies);
  return special(SpecialMoveKind::unknown(std::string(word)), GameResult::Paused);
}

std::string kif_result_line(const SpecialMove& special, Color us, std::size_t move_count) {
  const std::string_view mover = side_word(us);
  const std::string_view opponent = side_word(~us);
  // Where the stored result names a winner, an illegal move, a forfeit and a try name the side
  // it names, so that the line reads back as that result.
  if (const std::optional<Color> winner = named_winner(special)) {
    switch (special.kind.tag) {
      case SpecialKind::WinByIllegalMove:
      case SpecialKind::LoseByIllegalMove:
        return format_text("まで{}手で{}の{}", move_count, mover, *winner == us ? "反則勝ち" : "反則負け");
      case SpecialKind::WinByDefault: return format_text("まで{}手で{}の不戦勝", move_count, side_word(*winner));
      case SpecialKind::LoseByDefault: return format_text("まで{}手で{}の不戦敗", move_count, side_word(~*winner));
      case SpecialKind::Try: return format_text("まで{}手で{}のトライ", move_count, side_word(*winner));
      default: break;
    }
  }
  switch (special.kind.tag) {
    case SpecialKind::Interrupt: return format_text("まで{}手で中断", move_count);
    case SpecialKind::Resign: return format_text("まで{}手で{}の勝ち", move_count, opponent);
    case SpecialKind::MaxMoves: return format_text("まで{}手で最大手数", move_count);
    case SpecialKind::Impasse: return format_text("まで{}手で持将棋", move_count);
    case SpecialKind::Draw: return format_text("まで{}手で引き分け", move_count);
    case SpecialKind::RepetitionDraw: return format_text("まで{}手で千日手", move_count);
    case SpecialKind::Mate: return format_text("まで{}手で詰み", move_count);
    case SpecialKind::NoMate: return format_text("まで{}手で不詰", move_count);
    case SpecialKind::Timeout: return format_text("まで{}手で時間切れにより{}の勝ち", move_count, opponent);
    case SpecialKind::WinByIllegalMove: return format_text("まで{}手で{}の反則勝ち", move_count, mover);
    case SpecialKind::LoseByIllegalMove: return format_text("まで{}手で{}の反則負け", move_count, mover);
    case SpecialKind::WinByDeclaration: return format_text("まで{}手で{}の入玉勝ち", move_count, mover);
    case SpecialKind::WinByDefault: return format_text("まで{}手で{}の不戦勝", move_count, mover);
    case SpecialKind::LoseByDefault: return format_text("まで{}手で{}の不戦敗", move_count, mover);
    case SpecialKind::Try: return format_text("まで{}手で{}のトライ", move_count, mover);
    case SpecialKind::Unknown: return format_text("まで{}手で{}", move_count, special.kind.name);
  }
  return {};
}

std::optional<SpecialMove> parse_kif_result_line(std::string_view line, Color us) {
  line = trim_unicode_white_space(line);
  if (!line.starts_with("まで")) return std::nullopt;
  // Handicap games name the sides 下手 (Black) and 上手 (White).
  const bool black = contains(line, "先手") || contains(line, "下手");
  const bool white = contains(line, "後手") || contains(line, "上手");
  const auto by_side = [&](SpecialMoveKind kind, GameResult if_black, GameResult if_white) -> std::optional<SpecialMove> {
    if (black) return special(kind, if_black);
    if (white) return special(std::move(kind), if_white);
    return std::nullopt;
  };
  if (contains(line, "時間切れ")) {
    if (auto s = by_side(SpecialKind::Timeout, GameResult::BlackWinByTimeout, GameResult::WhiteWinByTimeout)) return s;
  }
  if (contains(line, "千日手")) return special(SpecialKind::RepetitionDraw, GameResult::DrawByRepetition);
  if (contains(line, "最大手数")) return special(SpecialKind::MaxMoves, GameResult::DrawByMaxPlies);
  if (contains(line, "持将棋")) return special(SpecialKind::Impasse, GameResult::DrawByImpasse);
  if (contains(line, "中断")) return special(SpecialKind::Interrupt, GameResult::Paused);
  if (contains(line, "入玉宣言") || contains(line, "入玉勝ち")) {
    return by_side(SpecialKind::WinByDeclaration, GameResult::BlackWinByDeclaration, GameResult::WhiteWinByDeclaration);
  }
  if (contains(line, "トライ")) {
    if (auto s = by_side(SpecialKind::Try, GameResult::BlackWinByTryRule, GameResult::WhiteWinByTryRule)) return s;
  }
  if (contains(line, "不戦勝")) {
    if (auto s = by_side(SpecialKind::WinByDefault, GameResult::BlackWinByForfeit, GameResult::WhiteWinByForfeit)) return s;
  }
  if (contains(line, "不戦敗")) {
    if (auto s = by_side(SpecialKind::LoseByDefault, GameResult::WhiteWinByForfeit, GameResult::BlackWinByForfeit)) return s;
  }
  if (contains(line, "反則勝ち")) {
    if (auto s = by_side(SpecialKind::WinByIllegalMove, GameResult::BlackWinByIllegalMove,
                         GameResult::WhiteWinByIllegalMove)) {
      return s;
    }
  }
  if (contains(line, "反則負け")) {
    if (auto s = by_side(SpecialKind::LoseByIllegalMove, GameResult::WhiteWinByIllegalMove,
                         GameResult::BlackWinByIllegalMove)) {
      return s;
    }
  }
  if (contains(line, "不詰")) return special(SpecialKind::NoMate, GameResult::Paused);
  // "詰み" is what the writer prints for a mate; both read as the word 詰.
  if (line.ends_with("詰") || line.ends_with("詰み")) return kif_terminal_word("詰", us);
  if (contains(line, "勝ち")) return by_side(SpecialKind::Resign, GameResult::BlackWin, GameResult::WhiteWin);
  return std::nullopt;
}

std::optional<ParsedKifSpecial> parse_kif_special_line(std::string_view line, Color us) {
  const std::string normalized = normalize_kif_piece_names(line);
  std::string_view text = skip_white_space(normalized);
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  const std::string_view rest = skip_white_space(text);
  if (rest.size() == text.size()) return std::nullopt;
  // The word runs to the first white space or opening bracket.
  std::size_t end = 0;
  while (end < rest.size()) {
    const Utf8Char c = decode_utf8(rest, end);
    if (is_unicode_white_space(c.code_point) || c.code_point == '(' || c.code_point == 0xFF08) break;
    end += c.length;
  }
  const std::string_view word = rest.substr(0, end);
  if (word.empty()) return std::nullopt;
  ParsedKifSpecial parsed{kif_terminal_word(word, us), std::nullopt};
  const std::string_view after = rest.substr(end);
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
      if (contains(part, ":") || contains(part, FULLWIDTH_COLON)) parsed.time_ms = parse_elapsed_time(part);
    }
  }
  return parsed;
}

}  // namespace tavlon
