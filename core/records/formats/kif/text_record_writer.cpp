#include "records/formats/kif/text_record_writer.h"

#include <array>

#include "text/kanji.h"
#include "text/unicode.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

// How a header line may begin that the readers take for something else: a move (ASCII or
// full-width digit, side mark, 同), a comment (*), a diagram (its file row or a hand line), a
// variation block or a result line.
constexpr std::array<std::string_view, 14> MISREAD_KEY_PREFIXES{
    "*", "▲", "△", "▼", "▽", "☗", "☖", "同", "変化", "まで", "先手の持駒", "後手の持駒", "下手の持駒", "上手の持駒",
};

// The key as the line is written, trimmed.
bool is_misread_key(std::string_view key) {
  // Beside the header line 手数：, a KIF line beginning with 手数 ends the header (the move
  // table) or is passed over (a diagram's footer).
  if (key.starts_with("手数") && key != "手数") return true;
  if (!key.empty() && key[0] >= '0' && key[0] <= '9') return true;
  for (const std::string_view digit : FULLWIDTH_DIGITS) {
    if (key.starts_with(digit)) return true;
  }
  for (const std::string_view prefix : MISREAD_KEY_PREFIXES) {
    if (key.starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> misread_header_key_problem(const RecordMetadata& metadata) {
  for (const auto& [key, value] : metadata.attributes) {
    if (is_misread_key(trim_unicode_white_space(key))) {
      return format_text("custom key {} would read back as a move, comment, diagram or section line", key);
    }
  }
  return std::nullopt;
}

void begin_variation_block(std::vector<std::string>& lines, const RecordWalkStep& step) {
  lines.emplace_back();
  lines.push_back(format_text("変化：{}手", step.ply + 1));
}

}  // namespace tavlon
