#include "records/formats/kif/ki2_reader.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "records/formats/kif/ki2_resolve.h"
#include "records/formats/kif/kif_terminal.h"
#include "records/formats/kif/kif_text.h"
#include "records/formats/kif/text_record_reader.h"
#include "text/kanji.h"
#include "text/unicode.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

bool ends_ki2_header(std::string_view line) {
  if (line.starts_with("変化：") || line.starts_with(RESULT_WORD) || line.starts_with("同")) return true;
  if (line[0] >= '0' && line[0] <= '9') return true;
  for (const std::string_view digit : FULLWIDTH_DIGITS) {
    if (line.starts_with(digit)) return true;
  }
  for (const std::string_view mark : SIDE_MARKS) {
    if (line.starts_with(mark)) return true;
  }
  return false;
}

AnnotatedSpecial result_entry(std::string_view line, SpecialMove special) {
  special.raw = std::string(line);
  return {std::move(special), {}};
}

bool is_skipped(std::string_view line) { return line.empty() || line.starts_with('&') || line.starts_with(MOVE_COUNT_WORD); }

// The line's result line: the terminal it names, as the line's end.
std::expected<void, Ki2Error> read_result_line(TextRecordTree& tree, std::string_view line) {
  if (auto moved = text_tree_step<Ki2Error>(tree.go_to_tip(), line, tree); !moved) return moved;
  tree.line().ended = true;
  auto special = parse_kif_result_line(line, tree.position().side_to_move());
  if (!special) return {};
  return text_tree_step<Ki2Error>(tree.append_terminal(result_entry(line, std::move(*special))), line, tree);
}

}  // namespace

std::expected<Record, Ki2Error> record_from_ki2(std::string_view text) {
  auto begun = begin_text_record<Ki2Error>(text, ends_ki2_header);
  if (!begun) return std::unexpected(std::move(begun.error()));
  TextRecordRead& read = *begun;
  TextRecordTree& tree = read.tree;
  // The root's comment; a consumed time read before a line's first move waits in the line's
  // pending annotation.
  NodeAnnotation root;
  root.comment = joined_comments(read.header.comments);

  for (std::size_t i = read.header.body_start; i < read.lines.size();) {
    const std::string_view line = trim_unicode_white_space(read.lines[i]);
    if (tree.in_variation()) {
      // A block runs to an empty line or the next 変化 line; its own まで line ends its moves, and
      // the comment lines after that belong to the block's terminal.
      if (line.empty() || line.starts_with(VARIATION_WORD)) {
        tree.close_variation();
      } else if (line.starts_with(RESULT_WORD)) {
        ++i;
        if (!tree.line().ended) {
          if (auto read_line = read_result_line(tree, line); !read_line) return std::unexpected(std::move(read_line.error()));
        }
        continue;
      }
    }
    if (line.starts_with(VARIATION_WORD)) {
      const uint64_t start = std::max<uint64_t>(digits_to_number(line), 1);
      if (!tree.open_variation(start)) {
        return std::unexpected(Ki2Error::invalid_line(format_text("variation start out of range: {}", start)));
      }
      ++i;
      continue;
    }
    ++i;
    const bool main = !tree.in_variation();
    TextLine& current = tree.line();
    if (is_skipped(line)) continue;
    // After the main line's result line its comment lines follow, then only variation blocks
    // are read; inside a block the rest is passed over.
    if (current.ended) {
      if (current.terminal && read_terminal_comment(line, tree.node(*current.terminal))) continue;
      // A result line that named no terminal leaves its comments to the line's last move.
      if (!current.terminal && is_comment_line(line)) {
        RecordNode* last = tree.last_node(current);
        read_annotation_line(line, last, main && !last ? root : current.pending);
        continue;
      }
      if (!main || line.starts_with(RESULT_WORD)) continue;
      break;
    }
    if (main && line.starts_with(RESULT_WORD)) {
      if (auto read_line = read_result_line(tree, line); !read_line) return std::unexpected(std::move(read_line.error()));
      continue;
    }
    RecordNode* last = tree.last_node(current);
    if (main && !last && is_comment_line(line)) {
      if (read_annotation_line(line, nullptr, root)) continue;
    }
    if (read_annotation_line(line, last, current.pending)) continue;

    if (auto moved = text_tree_step<Ki2Error>(tree.go_to_tip(), line, tree); !moved) {
      return std::unexpected(moved.error());
    }
    const auto resolved = resolve_ki2_move(tree.position(), line, tree.previous());
    if (!resolved) return std::unexpected(resolved.error());
    for (const ResolvedKi2Move& entry : *resolved) {
      auto appended = tree.append_move(entry.move, std::exchange(current.pending, {}));
      // A refused last move of its line may be the one that ended the game.
      if (!appended && appended.error().kind() == RecordError::Kind::IllegalMove &&
          entry.text.data() + entry.text.size() == line.data() + line.size()) {
        if (auto ending = refused_move_ending(read.lines, i, tree.position().side_to_move(), entry.text, false)) {
          appended = tree.append_terminal(std::move(ending->terminal));
          i = ending->next;
        }
      }
      if (auto added = text_tree_step<Ki2Error>(std::move(appended), line, tree); !added) {
        return std::unexpected(std::move(added.error()));
      }
      if (current.ended) break;
    }
  }
  return std::move(tree).finish(std::move(root.comment), std::move(read.header.metadata));
}

}  // namespace tavlon
