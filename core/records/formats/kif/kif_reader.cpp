#include "records/formats/kif/kif_reader.h"

#include <utility>
#include <vector>

#include "records/formats/kif/kif_move_line.h"
#include "records/formats/kif/kif_terminal.h"
#include "records/formats/kif/kif_text.h"
#include "records/formats/kif/text_record_reader.h"
#include "text/unicode.h"

namespace tavlon {

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool ends_kif_header(std::string_view line) {
  return line.starts_with("変化：") || line.starts_with("手数") || line.starts_with("まで") || is_ascii_digit(line[0]);
}

bool is_move_table_header(std::string_view line) {
  return line.size() >= 6 && line.starts_with("手数") && line.find("指手") != std::string_view::npos;
}

bool is_move_line(std::string_view line) {
  return is_ascii_digit(line[0]) || line.find("手数") != std::string_view::npos;
}

// The terminal entry of a terminal or result line, its raw text the whole trimmed line.
AnnotatedSpecial special_entry(std::string_view line, SpecialMove special, std::optional<uint32_t> time_ms) {
  special.raw = std::string(line);
  NodeAnnotation annotation;
  if (time_ms) annotation.time = ElapsedTime::from_milliseconds(*time_ms);
  return {std::move(special), std::move(annotation)};
}

std::expected<void, KifError> read_block(Record& record, const VariationBlock& block, RecordNodeId parent,
                                         TextReplay& replay, LineHistory& history) {
  RecordNodeId tip = parent;
  bool any_move = false;
  NodeAnnotation pending;
  for (const std::string_view raw : block.lines) {
    const std::string_view line = trim_unicode_white_space(raw);
    if (line.empty() || line.starts_with('&') || is_move_table_header(line)) continue;
    if (read_annotation_line(line, any_move ? &record.node(tip).annotation : nullptr, pending)) continue;
    if (!is_move_line(line)) continue;
    const auto parsed = parse_kif_move_line(line, replay.previous);
    if (!parsed) {
      if (starts_like_kif_move(line)) return std::unexpected(KifError::invalid_move(line));
      auto special = parse_kif_special_line(line, replay.position.side_to_move());
      if (!special) return std::unexpected(KifError::invalid_move(line));
      return add_text_terminal<KifError>(record, tip, special_entry(line, std::move(special->special), special->time_ms));
    }
    const auto played = play_text_move<KifError>(replay, parsed->move);
    if (!played) return std::unexpected(played.error());
    if (!*played) return std::unexpected(KifError::invalid_move(line));
    NodeAnnotation annotation = std::exchange(pending, {});
    if (parsed->time_ms) annotation.time = ElapsedTime::from_milliseconds(*parsed->time_ms);
    replay.previous = parsed->to;
    if (auto added = add_text_move<KifError>(record, tip, parsed->move, std::move(annotation), replay, history); !added) {
      return added;
    }
    any_move = true;
  }
  if (block.result_line) {
    if (auto special = parse_kif_result_line(*block.result_line, replay.position.side_to_move())) {
      return add_text_terminal<KifError>(record, tip, special_entry(*block.result_line, std::move(*special), std::nullopt));
    }
  }
  return {};
}

}  // namespace

std::expected<Record, KifError> record_from_kif(std::string_view text) {
  auto begun = begin_text_record<KifError>(text, ends_kif_header);
  if (!begun) return std::unexpected(std::move(begun.error()));
  TextRecordRead& read = *begun;
  TextReplay& replay = read.replay;
  // The root's comment, and a consumed time read before the first move.
  NodeAnnotation pending;
  pending.comment = joined_comments(read.header.comments);
  bool ended = false;

  for (std::size_t i = read.header.body_start; i < read.lines.size();) {
    const std::string_view line = trim_unicode_white_space(read.lines[i]);
    if (line.size() >= 6 && line.starts_with("変化")) {
      i = collect_variation_block(read.lines, i, read.blocks);
      continue;
    }
    ++i;
    // After the main line's end only variation blocks are read; a result line that follows a
    // terminal line, and bookmarks, are passed over, and anything else ends the text.
    if (line.empty() || line.starts_with('&')) continue;
    if (ended) {
      if (line.starts_with("まで")) continue;
      break;
    }
    if (line.size() >= 6 && line.starts_with("まで")) {
      if (auto special = parse_kif_result_line(line, replay.position.side_to_move())) {
        read.terminal = special_entry(line, std::move(*special), std::nullopt);
      }
      ended = true;
      continue;
    }
    if (read_annotation_line(line, read.moves > 0 ? &read.record.node(read.tip).annotation : nullptr, pending)) continue;
    if (is_move_table_header(line)) continue;
    if (!is_move_line(line)) return std::unexpected(KifError::invalid_line(line));

    const auto parsed = parse_kif_move_line(line, replay.previous);
    if (!parsed) {
      if (starts_like_kif_move(line)) return std::unexpected(KifError::invalid_move(line));
      auto special = parse_kif_special_line(line, replay.position.side_to_move());
      if (!special) return std::unexpected(KifError::invalid_move(line));
      read.terminal = special_entry(line, std::move(special->special), special->time_ms);
      ended = true;
      continue;
    }
    const auto played = play_text_move<KifError>(replay, parsed->move);
    if (!played) return std::unexpected(played.error());
    if (!*played) return std::unexpected(KifError::illegal_move(read.moves));
    NodeAnnotation annotation;
    annotation.time = std::exchange(pending.time, std::nullopt);
    if (const auto ms = parsed->time_ms) annotation.time = ElapsedTime::from_milliseconds(*ms);
    replay.previous = parsed->to;
    if (auto added = add_text_move<KifError>(read.record, read.tip, parsed->move, std::move(annotation), replay, read.line);
        !added) {
      return std::unexpected(std::move(added.error()));
    }
    ++read.moves;
  }
  return finish_text_record<KifError>(std::move(read), std::move(pending.comment), read_block);
}

}  // namespace tavlon
