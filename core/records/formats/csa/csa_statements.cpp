#include "records/formats/csa/csa_statements.h"

#include "records/time_control.h"
#include "text/unicode.h"

namespace tavlon {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Lines that hold free text are single statements even when they contain commas.
bool is_whole_line_statement(std::string_view line) {
  return !line.empty() && (line[0] == '$' || line[0] == '\'' || line[0] == 'N');
}

}  // namespace

std::vector<std::string_view> split_csa_statements(std::string_view text) {
  std::vector<std::string_view> statements;
  while (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
  // A move line and its time line make some twelve bytes: most texts need one allocation.
  statements.reserve(text.size() / 8 + 1);
  const auto without_line_end = [&](std::size_t begin, std::size_t end) {
    std::string_view piece = text.substr(begin, end - begin);
    while (piece.ends_with('\r')) piece.remove_suffix(1);
    return piece;
  };
  std::size_t start = 0;
  while (start <= text.size()) {
    if (is_whole_line_statement(text.substr(start, 1))) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      statements.push_back(without_line_end(start, end));
      start = end + 1;
      continue;
    }
    // Commas and the line end in one pass: these lines are short.
    std::size_t piece_start = start;
    std::size_t pos = start;
    for (;; ++pos) {
      const bool line_end = pos == text.size() || text[pos] == '\n';
      if (!line_end && text[pos] != ',') continue;
      // Carriage returns end only the line, whichever piece they follow.
      const std::string_view piece = line_end ? without_line_end(piece_start, pos) : text.substr(piece_start, pos - piece_start);
      if (!piece.empty()) statements.push_back(piece);
      piece_start = pos + 1;
      if (line_end) break;
    }
    start = pos + 1;
  }
  return statements;
}

std::optional<std::string_view> csa_comment_text(std::string_view statement) {
  const std::string_view text = trim_unicode_white_space(statement);
  if (!text.starts_with("'*") || text.starts_with(CSA_ENGINE_LINE_PREFIX) || text.starts_with(CSA_EVAL_PREFIX)) {
    return std::nullopt;
  }
  return trim_unicode_white_space(text.substr(2));
}

std::optional<uint32_t> parse_csa_time_token(std::string_view statement) {
  std::string_view text = trim_unicode_white_space(statement);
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
