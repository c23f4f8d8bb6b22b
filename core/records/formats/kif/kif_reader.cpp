#include "records/formats/kif/kif_reader.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "records/formats/kif/kif_header.h"
#include "records/formats/kif/kif_move_line.h"
#include "records/formats/kif/kif_terminal.h"
#include "records/formats/kif/kif_text.h"
#include "records/formats/kif/text_record_reader.h"
#include "text/unicode.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

constexpr std::string_view MOVE_COUNT_HEADERS[] = {"手数：", "手数:"};
constexpr std::string_view DIAGRAM_FOOTER = "手数＝";
constexpr std::string_view VARIATION_HEADER = "変化：";
constexpr std::string_view MOVE_WORD = "指手";

// A "手数：3" line (the move count of a problem) is a header line; the diagram footer "手数＝…"
// is passed over.
bool is_move_count_header(std::string_view line) {
  return line.starts_with(MOVE_COUNT_HEADERS[0]) || line.starts_with(MOVE_COUNT_HEADERS[1]);
}
bool is_diagram_footer(std::string_view line) { return line.starts_with(DIAGRAM_FOOTER); }

bool ends_kif_header(std::string_view line) {
  if (line.starts_with(MOVE_COUNT_WORD)) return !is_move_count_header(line) && !is_diagram_footer(line);
  return line.starts_with(VARIATION_HEADER) || line.starts_with(RESULT_WORD) || is_ascii_digit(line[0]);
}

bool is_move_table_header(std::string_view line) {
  return line.size() >= 6 && line.starts_with(MOVE_COUNT_WORD) && line.find(MOVE_WORD) != std::string_view::npos;
}

bool is_move_line(std::string_view line) {
  return is_ascii_digit(line[0]) || line.find(MOVE_COUNT_WORD) != std::string_view::npos;
}

// The terminal entry of a terminal or result line, its raw text the whole trimmed line.
AnnotatedSpecial special_entry(std::string_view line, SpecialMove special, std::optional<uint32_t> time_ms) {
  special.raw = std::string(line);
  NodeAnnotation annotation;
  if (time_ms) annotation.time = ElapsedTime::from_milliseconds(*time_ms);
  return {std::move(special), std::move(annotation)};
}

// Ends the line being read with the terminal a terminal or result line names.
std::expected<void, KifError> end_line(TextRecordTree& tree, std::string_view line, SpecialMove special,
                                       std::optional<uint32_t> time_ms) {
  return text_tree_step<KifError>(tree.append_terminal(special_entry(line, std::move(special), time_ms)), line, tree);
}

// The number a move line starts with, the ply it gives its move; at least 1.
uint64_t ply_number(std::string_view line) {
  uint64_t number = 0;
  std::from_chars(line.data(), line.data() + line.size(), number);
  return std::max<uint64_t>(number, 1);
}

}  // namespace

std::expected<Record, KifError> record_from_kif(std::string_view text) {
  auto begun = begin_text_record<KifError>(text, ends_kif_header);
  if (!begun) return std::unexpected(std::move(begun.error()));
  TextRecordRead& read = *begun;
  TextRecordTree& tree = read.tree;
  // The main line's pending annotation holds the root's comment and a consumed time read
  // before the first move.
  tree.main().pending.comment = joined_comments(read.header.comments);
  // Editors number a game started from a diagram of move k from k + 1; 変化 lines count the same.
  std::optional<uint64_t> first_ply;

  for (std::size_t i = read.header.body_start; i < read.lines.size();) {
    const std::string_view line = trim_unicode_white_space(read.lines[i]);
    if (tree.in_variation()) {
      // A block runs to an empty line or the next 変化 line; its own まで line ends its moves, and
      // the comment lines after that belong to the block's terminal.
      if (line.empty() || line.starts_with(VARIATION_WORD)) {
        tree.close_variation();
      } else if (line.starts_with(RESULT_WORD)) {
        ++i;
        // The cursor stands at the block's tip while it is read.
        if (!tree.line().ended) {
          if (auto special = parse_kif_result_line(line, tree.position().side_to_move())) {
            if (auto added = end_line(tree, line, std::move(*special), std::nullopt); !added) {
              return std::unexpected(std::move(added.error()));
            }
          }
        }
        continue;
      }
    }
    if (line.size() >= 6 && line.starts_with(VARIATION_WORD)) {
      const uint64_t start = std::max<uint64_t>(digits_to_number(line), 1);
      const uint64_t offset = first_ply.value_or(1) - 1;
      if (start <= offset || !tree.open_variation(start - offset)) {
        return std::unexpected(KifError::invalid_line(format_text("variation start out of range: {}", start)));
      }
      ++i;
      continue;
    }
    ++i;
    const bool main = !tree.in_variation();
    TextLine& current = tree.line();
    if (line.empty() || line.starts_with('&')) continue;
    // After a line's terminal its comment lines follow; after the main line's end only those
    // and variation blocks are read, a result line after a terminal line is passed over, and
    // anything else ends the text. Inside a block the rest is passed over.
    if (current.ended) {
      if (current.terminal && read_terminal_comment(line, tree.node(*current.terminal))) continue;
      // A result line that named no terminal leaves its comments to the line's last move.
      if (!current.terminal && is_comment_line(line) &&
          read_annotation_line(line, tree.last_node(current), current.pending)) {
        continue;
      }
      if (!main || line.starts_with(RESULT_WORD)) continue;
      break;
    }
    if (main && line.size() >= 6 && line.starts_with(RESULT_WORD)) {
      current.ended = true;
      if (auto moved = text_tree_step<KifError>(tree.go_to_tip(), line, tree); !moved) {
      return std::unexpected(moved.error());
    }
      if (auto special = parse_kif_result_line(line, tree.position().side_to_move())) {
        if (auto added = end_line(tree, line, std::move(*special), std::nullopt); !added) {
          return std::unexpected(std::move(added.error()));
        }
      }
      continue;
    }
    RecordNode* last = tree.last_node(current);
    if (read_annotation_line(line, last, current.pending)) continue;
    if (is_move_table_header(line) || is_diagram_footer(line)) continue;
    if (main && is_move_count_header(line)) {
      parse_kif_header_line(read.header.metadata, line);
      continue;
    }
    if (!is_move_line(line)) {
      if (main) return std::unexpected(KifError::invalid_line(line));
      continue;
    }

    if (auto moved = text_tree_step<KifError>(tree.go_to_tip(), line, tree); !moved) {
      return std::unexpected(moved.error());
    }
    if (main && !first_ply) first_ply = ply_number(line);
    const auto parsed = parse_kif_move_line(line, tree.previous());
    if (!parsed) {
      if (starts_like_kif_move(line)) return std::unexpected(KifError::invalid_move(line));
      auto special = parse_kif_special_line(line, tree.position().side_to_move());
      if (!special) return std::unexpected(KifError::invalid_move(line));
      // A try's winner is the side its result line names, when one follows.
      if (special->winner_from_result_line) {
        const auto result_line = result_line_after(read.lines, i);
        if (const auto named = result_line ? parse_kif_result_line(*result_line, tree.position().side_to_move()) : std::nullopt;
            named && named->kind == special->special.kind && is_win(named->result)) {
          special->special.result = named->result;
        }
      }
      if (auto added = end_line(tree, line, std::move(special->special), special->time_ms); !added) {
        return std::unexpected(std::move(added.error()));
      }
      continue;
    }
    // The main line's first move takes only the pending time; a block's takes its comment too.
    NodeAnnotation annotation;
    if (main) {
      annotation.time = std::exchange(current.pending.time, std::nullopt);
    } else {
      annotation = std::exchange(current.pending, {});
    }
    if (parsed->time_ms) annotation.time = ElapsedTime::from_milliseconds(*parsed->time_ms);
    auto appended = tree.append_move(parsed->move, std::move(annotation));
    if (!appended && appended.error().kind() == RecordError::Kind::IllegalMove) {
      if (auto ending = refused_move_ending(read.lines, i, tree.position().side_to_move(), parsed->text, true)) {
        appended = tree.append_terminal(std::move(ending->terminal));
        i = ending->next;
      }
    }
    if (auto added = text_tree_step<KifError>(std::move(appended), line, tree); !added) {
      return std::unexpected(std::move(added.error()));
    }
  }
  std::optional<std::string> root_comment = std::move(tree.main().pending.comment);
  return std::move(tree).finish(std::move(root_comment), std::move(read.header.metadata));
}

}  // namespace tavlon
