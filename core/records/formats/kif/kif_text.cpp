#include "records/formats/kif/kif_text.h"

#include <algorithm>
#include <limits>

#include "records/formats/comment_lines.h"
#include "records/time_control.h"
#include "text/kanji.h"
#include "text/unicode.h"

namespace tavlon {

std::vector<std::string_view> split_record_lines(std::string_view text) {
  while (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
  std::vector<std::string_view> lines;
  // The breaks are ASCII bytes, found by the library's fast search: without a carriage return
  // the next "\n" alone, else also the next "\r", each searched for again once passed.
  std::size_t next_feed = text.find('\n');
  std::size_t next_return = text.find('\r');
  std::size_t begin = 0;
  if (next_return == std::string_view::npos) {
    for (; next_feed != std::string_view::npos; next_feed = text.find('\n', begin)) {
      lines.push_back(text.substr(begin, next_feed - begin));
      begin = next_feed + 1;
    }
    lines.push_back(text.substr(begin));
    return lines;
  }
  while (next_feed != std::string_view::npos || next_return != std::string_view::npos) {
    const std::size_t end = std::min(next_feed, next_return);
    lines.push_back(text.substr(begin, end - begin));
    begin = end == next_return && next_feed == end + 1 ? end + 2 : end + 1;
    if (next_feed < begin) next_feed = text.find('\n', begin);
    if (next_return < begin) next_return = text.find('\r', begin);
  }
  lines.push_back(text.substr(begin));
  return lines;
}

static_assert([] {
  for (std::size_t i = 0; i < FULLWIDTH_DIGITS.size(); ++i) {
    const std::string_view digit = FULLWIDTH_DIGITS[i];
    if (digit.size() != 3 || digit.substr(0, 2) != FULLWIDTH_DIGITS[0].substr(0, 2) ||
        digit[2] != FULLWIDTH_DIGITS[0][2] + static_cast<int>(i)) {
      return false;
    }
  }
  return true;
}());

std::optional<KifSquare> read_kif_square(std::string_view text, std::optional<Square> previous) {
  if (text.starts_with(SAME_SQUARE)) {
    if (!previous) return std::nullopt;
    return KifSquare{*previous, SAME_SQUARE.size()};
  }
  std::size_t pos = 0;
  int file = 0;
  if (!text.empty() && is_ascii_digit(text[0])) {
    file = text[0] - '0';
    pos = 1;
  } else if (text.size() >= 3 && text[0] == FULLWIDTH_DIGITS[0][0] && text[1] == FULLWIDTH_DIGITS[0][1] &&
             text[2] >= FULLWIDTH_DIGITS[0][2] && text[2] <= FULLWIDTH_DIGITS[8][2]) {
    // The full-width digits differ in their last byte alone, in order.
    file = text[2] - FULLWIDTH_DIGITS[0][2] + 1;
    pos = FULLWIDTH_DIGITS[0].size();
  }
  const int rank = KANJI_RANKS.find(text.substr(pos));
  if (file < 1 || rank < 0) return std::nullopt;
  return KifSquare{make_square(File(file - 1), Rank(rank)), pos + KANJI_NUMERALS[0].size()};
}

std::expected<KifSquare, KifError> parse_kif_square(std::string_view text, std::optional<Square> previous) {
  if (const auto square = read_kif_square(text, previous)) return *square;
  return std::unexpected(KifError::invalid_move(text));
}

uint64_t digits_to_number(std::string_view text) {
  uint64_t value = 0;
  bool any = false;
  for (const char c : text) {
    if (c < '0' || c > '9') continue;
    any = true;
    const auto digit = static_cast<uint64_t>(c - '0');
    // Saturated rather than wrapped or zeroed: a huge variation start is out of range, not ply 1.
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::numeric_limits<uint64_t>::max();
    value = value * 10 + digit;
  }
  return any ? value : 0;
}

std::optional<uint32_t> parse_consumed_time_comment(std::string_view text) {
  if (const std::size_t at = text.find(CONSUMED_TIME_WORD); at != std::string_view::npos) {
    text.remove_prefix(at + CONSUMED_TIME_WORD.size());
  }
  const std::optional<uint32_t> ms = parse_elapsed_time(text);
  if (!ms || *ms == 0) return std::nullopt;
  return ms;
}

std::string_view comment_text(std::string_view line, std::string_view marks) {
  // The marks are a character or two: compared one by one rather than searched for.
  const auto is_mark = [&](char c) { return std::ranges::any_of(marks, [&](char mark) { return c == mark; }); };
  while (!line.empty() && is_mark(line.front())) line.remove_prefix(1);
  return trim_unicode_white_space(line);
}

void write_kif_comment(std::vector<std::string>& lines, std::string_view comment) {
  for_each_comment_line(comment, [&](std::string_view line) {
    // Readers drop a comment line's leading marks and the white space after them, so the text
    // written after the "*" must have none left to drop to read back as written.
    while (line.starts_with('*') || line.starts_with('\'')) line = comment_text(line, KIF_COMMENT_MARKS);
    if (!line.empty()) lines.push_back("*" + std::string(line));
  });
}

std::size_t display_width(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char c = decode_utf8(text, pos);
    pos += c.length;
    width += c.code_point < 0x80 ? 1 : 2;
  }
  return width;
}

}  // namespace tavlon
