#include "records/formats/kif/kif_move_line.h"

#include <array>
#include <algorithm>
#include <utility>

#include "records/formats/kif/kif_text.h"
#include "records/time_control.h"
#include "text/unicode.h"

namespace tavlon {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> SPELLINGS{{
    {"王", "玉"}, {"竜", "龍"}, {"成銀", "全"}, {"成桂", "圭"}, {"成香", "杏"}, {"成歩", "と"},
}};

// Piece names after normalisation and their USI letters.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> PIECE_LETTERS{{
    {"歩", "P"}, {"香", "L"}, {"桂", "N"}, {"銀", "S"}, {"金", "G"}, {"角", "B"}, {"飛", "R"},
    {"玉", "K"}, {"と", "+P"}, {"杏", "+L"}, {"圭", "+N"}, {"全", "+S"}, {"馬", "+B"}, {"龍", "+R"},
}};

constexpr std::string_view OPEN_BRACKETS[] = {"(", "（"};
constexpr std::string_view CLOSE_BRACKETS[] = {")", "）"};

std::string_view trim_end(std::string_view text) {
  const std::string_view trimmed = trim_unicode_white_space(text);
  return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

// The first closing bracket of either width at or after pos.
std::size_t find_close(std::string_view text, std::size_t pos) {
  return std::min(text.find(CLOSE_BRACKETS[0], pos), text.find(CLOSE_BRACKETS[1], pos));
}

// One pass over the line: every spelling starts with one of two lead bytes.
static_assert(std::ranges::all_of(SPELLINGS, [](const auto& spelling) {
  return spelling.first[0] == SPELLINGS[0].first[0] || spelling.first[0] == SPELLINGS[2].first[0];
}));
bool has_alternative_piece_name(std::string_view line) {
  for (std::size_t pos = 0; pos < line.size(); ++pos) {
    if (line[pos] != SPELLINGS[0].first[0] && line[pos] != SPELLINGS[2].first[0]) continue;
    const std::string_view rest = line.substr(pos);
    if (std::ranges::any_of(SPELLINGS, [&](const auto& spelling) { return rest.starts_with(spelling.first); })) return true;
  }
  return false;
}

}  // namespace

std::string normalize_kif_piece_names(std::string_view line) {
  std::string text(line);
  for (const auto& [from, to] : SPELLINGS) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t at; (at = text.find(from, pos)) != std::string::npos; pos = at + from.size()) {
      out.append(text, pos, at - pos);
      out += to;
    }
    out.append(text, pos);
    text = std::move(out);
  }
  return text;
}

std::string_view skip_white_space(std::string_view text) {
  while (!text.empty()) {
    if (static_cast<unsigned char>(text[0]) < 0x80) {
      if (!is_unicode_white_space(static_cast<unsigned char>(text[0]))) break;
      text.remove_prefix(1);
      continue;
    }
    const Utf8Char c = decode_utf8(text, 0);
    if (!is_unicode_white_space(c.code_point)) break;
    text.remove_prefix(c.length);
  }
  return text;
}

std::string_view skip_ply_number(std::string_view line) {
  line = skip_white_space(line);
  while (!line.empty() && line[0] >= '0' && line[0] <= '9') line.remove_prefix(1);
  return skip_white_space(line);
}

std::optional<KifTimeColumn> find_kif_time_column(std::string_view line) {
  // Opening brackets from the right; the first whose bracketed text looks like times wins.
  for (std::size_t pos = line.size(); pos > 0;) {
    --pos;
    // Both brackets start with a byte that is never inside a character.
    if (line[pos] != OPEN_BRACKETS[0][0] && line[pos] != OPEN_BRACKETS[1][0]) continue;
    for (const std::string_view open : OPEN_BRACKETS) {
      if (line.substr(pos, open.size()) != open) continue;
      const std::size_t begin = pos + open.size();
      const std::size_t close = find_close(line, begin);
      const std::string_view column = line.substr(begin, close == std::string_view::npos ? 0 : close - begin);
      if (close == std::string_view::npos || column.empty() || column.find('/') == std::string_view::npos ||
          (column.find(':') == std::string_view::npos && column.find(FULLWIDTH_COLON) == std::string_view::npos)) {
        continue;
      }
      return KifTimeColumn{trim_end(line.substr(0, pos)),
                           parse_elapsed_time(trim_unicode_white_space(column.substr(0, column.find('/'))))};
    }
  }
  return std::nullopt;
}

bool starts_like_kif_move(std::string_view line) {
  const std::string_view rest = skip_ply_number(line);
  return rest.starts_with("同") || parse_kif_square(rest, std::nullopt).has_value();
}

std::expected<ParsedKifMove, KifError> parse_kif_move_line(std::string_view line, std::optional<Square> previous) {
  const auto fail = [&] { return std::unexpected(KifError::invalid_move(line)); };
  // Most lines spell every piece the one way: they are read in place.
  std::string normalized;
  std::string_view text = line;
  if (has_alternative_piece_name(line)) {
    normalized = normalize_kif_piece_names(line);
    text = normalized;
  }
  ParsedKifMove parsed{MOVE_NONE, SQ_NONE, std::nullopt};
  if (const auto column = find_kif_time_column(text)) {
    text = column->before;
    parsed.time_ms = column->time_ms;
  }
  text = skip_ply_number(text);
  const auto square = parse_kif_square(text, previous);
  if (!square) return std::unexpected(square.error());
  parsed.to = square->square;
  text = skip_white_space(text.substr(square->length));
  if (text.empty()) return fail();

  std::string_view letters;
  for (const auto& [name, usi] : PIECE_LETTERS) {
    if (text.starts_with(name)) {
      letters = usi;
      text.remove_prefix(name.size());
      break;
    }
  }
  if (letters.empty()) return fail();
  const bool promote = text.starts_with("成");
  if (promote) text.remove_prefix(std::string_view("成").size());
  text = skip_white_space(text);

  std::optional<Move> move;
  if (text.starts_with("打")) {
    move = Move::from_usi(std::string(letters) + '*' + to_string(parsed.to));
  } else {
    const std::size_t open = text.find('(');
    const std::size_t close = open == std::string_view::npos ? open : text.find(')', open);
    if (close == std::string_view::npos) return fail();
    const std::string_view origin = text.substr(open + 1, close - open - 1);
    if (origin.size() != 2 || origin[0] < '1' || origin[0] > '9' || origin[1] < '1' || origin[1] > '9') return fail();
    const Square from = make_square(File(origin[0] - '1'), Rank(origin[1] - '1'));
    move = promote ? Move::new_promote(from, parsed.to) : Move::new_normal(from, parsed.to);
  }
  if (!move || !move->is_normal()) return fail();
  parsed.move = *move;
  return parsed;
}

}  // namespace tavlon
