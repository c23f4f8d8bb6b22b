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
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    while (line.ends_with('\r')) line.remove_suffix(1);
    if (is_whole_line_statement(line)) {
      statements.push_back(line);
    } else {
      std::size_t piece_start = 0;
      while (piece_start <= line.size()) {
        std::size_t comma = line.find(',', piece_start);
        if (comma == std::string_view::npos) comma = line.size();
        if (comma > piece_start) statements.push_back(line.substr(piece_start, comma - piece_start));
        piece_start = comma + 1;
      }
    }
    start = end + 1;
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
