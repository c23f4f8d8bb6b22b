#include "records/formats/csa/csa_statements.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "records/time_control.h"
#include "text/unicode.h"

namespace tavlon {

namespace {

// The first line feed or comma from pos, or end; eight bytes are tested at a time.
const char* find_line_feed_or_comma(const char* pos, const char* end) {
  constexpr uint64_t ONES = 0x0101010101010101;
  constexpr uint64_t HIGH_BITS = 0x8080808080808080;
  for (; end - pos >= 8; pos += 8) {
    uint64_t word = 0;
    std::memcpy(&word, pos, 8);
    if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
    const uint64_t line_feeds = word ^ (ONES * '\n');
    const uint64_t commas = word ^ (ONES * ',');
    // The high bit of each zero byte, and perhaps of bytes after it, never of one before.
    const uint64_t found = (((line_feeds - ONES) & ~line_feeds) | ((commas - ONES) & ~commas)) & HIGH_BITS;
    if (found != 0) return pos + std::countr_zero(found) / 8;
  }
  while (pos != end && *pos != '\n' && *pos != ',') ++pos;
  return pos;
}

}  // namespace

std::vector<std::string_view> split_csa_statements(std::string_view text) {
  std::vector<std::string_view> statements;
  while (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
  // A move line and its time line make some twelve bytes: most texts need one allocation.
  statements.reserve(text.size() / 8 + 1);
  const char* const end = text.data() + text.size();
  const auto add_line_end_piece = [&](const char* begin, const char* stop) {
    while (stop > begin && stop[-1] == '\r') --stop;
    if (stop > begin) statements.emplace_back(begin, static_cast<std::size_t>(stop - begin));
  };
  for (const char* line = text.data();;) {
    const char* pos = line;
    if (line != end && (*line == '$' || *line == '\'' || *line == 'N')) {
      // Lines that hold free text are single statements even when they contain commas.
      pos = static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
      if (pos == nullptr) pos = end;
      add_line_end_piece(line, pos);
    } else {
      // Commas and the line end in one pass: these lines are short. Carriage returns end only
      // the line, whichever piece they follow.
      const char* piece = line;
      for (pos = find_line_feed_or_comma(pos, end); pos != end && *pos == ',';
           pos = find_line_feed_or_comma(pos, end)) {
        if (pos > piece) statements.emplace_back(piece, static_cast<std::size_t>(pos - piece));
        piece = ++pos;
      }
      add_line_end_piece(piece, pos);
    }
    if (pos == end) break;
    line = pos + 1;
  }
  return statements;
}

std::optional<std::string_view> csa_comment_text(std::string_view statement) {
  if (!statement.starts_with("'*")) return std::nullopt;
  // Engine lines and evaluations both begin with a third asterisk; most comments do not.
  if (statement.size() > 2 && statement[2] == '*' &&
      (statement.starts_with(CSA_ENGINE_LINE_PREFIX) || statement.starts_with(CSA_EVAL_PREFIX))) {
    return std::nullopt;
  }
  return trim_unicode_white_space(statement.substr(2));
}

std::optional<uint32_t> parse_csa_time_token(std::string_view statement) {
  std::string_view text = statement;
  if (text.starts_with("T=")) {
    while (text.starts_with("T=")) text.remove_prefix(2);
  } else if (text.starts_with('T')) {
    while (text.starts_with('T')) text.remove_prefix(1);
  } else {
    return std::nullopt;
  }
  return parse_elapsed_time(text);
}

}  // namespace tavlon
