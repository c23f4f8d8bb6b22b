#include "records/formats/kif/ki2_reader.h"

#include <array>
#include <utility>
#include <vector>

#include "records/formats/kif/ki2_resolve.h"
#include "records/formats/kif/kif_terminal.h"
#include "records/formats/kif/kif_text.h"
#include "records/formats/kif/text_record_reader.h"
#include "text/kanji.h"
#include "text/unicode.h"

namespace tavlon {

namespace {

constexpr std::array<std::string_view, 6> SIDE_MARKS{"▲", "△", "▼", "▽", "☗", "☖"};

bool ends_ki2_header(std::string_view line) {
  if (line.starts_with("変化：") || line.starts_with("まで") || line.starts_with("同")) return true;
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

// Resolves a move line and plays its moves, each added below `tip` (which follows them) with
// the pending annotation; `illegal` reports a move the legality test refuses.
template <class Illegal>
std::expected<void, Ki2Error> play_line(Record& record, RecordNodeId& tip, std::size_t& count, TextReplay& replay,
                                        std::string_view line, NodeAnnotation& pending, LineHistory& history,
                                        Illegal illegal) {
  const auto resolved = resolve_ki2_move(replay.position, line, replay.previous);
  if (!resolved) return std::unexpected(resolved.error());
  for (const ResolvedKi2Move& entry : *resolved) {
    const auto played = play_text_move<Ki2Error>(replay, entry.move);
    if (!played) return std::unexpected(played.error());
    if (!*played) return std::unexpected(illegal());
    replay.previous = entry.to;
    if (auto added = add_text_move<Ki2Error>(record, tip, entry.move, std::exchange(pending, {}), replay, history);
        !added) {
      return added;
    }
    ++count;
  }
  return {};
}

bool is_skipped(std::string_view line) { return line.empty() || line.starts_with('&') || line.starts_with("手数"); }

std::expected<void, Ki2Error> read_block(Record& record, const VariationBlock& block, RecordNodeId parent,
                                         TextReplay& replay, LineHistory& history) {
  RecordNodeId tip = parent;
  std::size_t count = 0;
  NodeAnnotation pending;
  for (const std::string_view raw : block.lines) {
    const std::string_view line = trim_unicode_white_space(raw);
    if (is_skipped(line)) continue;
    if (read_annotation_line(line, count > 0 ? &record.node(tip).annotation : nullptr, pending)) continue;
    auto played = play_line(record, tip, count, replay, line, pending, history, [&] { return Ki2Error::invalid_move(line); });
    if (!played) return played;
  }
  if (block.result_line) {
    if (auto special = parse_kif_result_line(*block.result_line, replay.position.side_to_move())) {
      return add_text_terminal<Ki2Error>(record, tip, result_entry(*block.result_line, std::move(*special)));
    }
  }
  return {};
}

}  // namespace

std::expected<Record, Ki2Error> record_from_ki2(std::string_view text) {
  auto begun = begin_text_record<Ki2Error>(text, ends_ki2_header);
  if (!begun) return std::unexpected(std::move(begun.error()));
  TextRecordRead& read = *begun;
  // The root's comment; and a consumed time read before the first move, for that move.
  NodeAnnotation root;
  root.comment = joined_comments(read.header.comments);
  NodeAnnotation pending;
  bool ended = false;

  for (std::size_t i = read.header.body_start; i < read.lines.size();) {
    const std::string_view line = trim_unicode_white_space(read.lines[i]);
    if (line.starts_with("変化")) {
      i = collect_variation_block(read.lines, i, read.blocks);
      continue;
    }
    ++i;
    if (is_skipped(line)) continue;
    // After the result line only variation blocks are read.
    if (ended) {
      if (line.starts_with("まで")) continue;
      break;
    }
    if (line.starts_with("まで")) {
      if (auto special = parse_kif_result_line(line, read.replay.position.side_to_move())) {
        read.terminal = result_entry(line, std::move(*special));
      }
      ended = true;
      continue;
    }
    NodeAnnotation* last = read.moves > 0 ? &read.record.node(read.tip).annotation : nullptr;
    if (!last && (line.starts_with('*') || line.starts_with('\''))) {
      if (read_annotation_line(line, nullptr, root)) continue;
    }
    if (read_annotation_line(line, last, pending)) continue;
    auto played = play_line(read.record, read.tip, read.moves, read.replay, line, pending, read.line,
                            [&] { return Ki2Error::illegal_move(read.moves); });
    if (!played) return std::unexpected(std::move(played.error()));
  }
  return finish_text_record<Ki2Error>(std::move(read), std::move(root.comment), read_block);
}

}  // namespace tavlon
