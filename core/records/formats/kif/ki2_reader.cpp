#include "records/formats/kif/ki2_reader.h"

#include <array>
#include <utility>
#include <vector>

#include "records/formats/kif/ki2_resolve.h"
#include "records/formats/kif/kif_terminal.h"
#include "records/formats/kif/kif_text.h"
#include "records/formats/kif/text_record_reader.h"
#include "records/replay.h"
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

struct Replay {
  Position position;
  uint64_t counter = 0;
  std::optional<Square> previous;
};

// Resolves a move line and plays its moves; `illegal` reports a move the legality test refuses
// with its 0-based index among `moves`.
template <class Illegal>
std::expected<void, Ki2Error> play_line(Replay& replay, std::string_view line, std::vector<AnnotatedMove>& moves,
                                        NodeAnnotation& pending, std::vector<LinePoint>& points, Illegal illegal) {
  const auto resolved = resolve_ki2_move(replay.position, line, replay.previous);
  if (!resolved) return std::unexpected(resolved.error());
  for (const ResolvedKi2Move& entry : *resolved) {
    const auto widened = check_record_move(replay.position, entry.move);
    if (!widened) {
      if (widened.error().kind() == RecordError::Kind::PlyOverflow) {
        return std::unexpected(Ki2Error::invalid_line(to_string(widened.error())));
      }
      return std::unexpected(illegal());
    }
    replay.position.do_move(*widened);
    if (auto compacted = compact_replay_state(replay.position, replay.counter); !compacted) {
      return std::unexpected(Ki2Error::sfen_error(std::move(compacted.error())));
    }
    moves.push_back({entry.move, std::exchange(pending, {})});
    replay.previous = entry.to;
    points.push_back({NO_RECORD_NODE, replay.position.to_position_state(), replay.previous});
  }
  return {};
}

bool is_skipped(std::string_view line) { return line.empty() || line.starts_with('&') || line.starts_with("手数"); }

std::expected<VariationMoves, Ki2Error> read_block(const VariationBlock& block, const LinePoint& from) {
  Replay replay{Position::from_position_state(from.position), 0, from.previous};
  VariationMoves variation;
  NodeAnnotation pending;
  for (const std::string_view raw : block.lines) {
    const std::string_view line = trim_unicode_white_space(raw);
    if (is_skipped(line)) continue;
    NodeAnnotation* last = variation.moves.empty() ? nullptr : &variation.moves.back().annotation;
    if (read_annotation_line(line, last, pending)) continue;
    auto played = play_line(replay, line, variation.moves, pending, variation.points,
                            [&] { return Ki2Error::invalid_move(line); });
    if (!played) return std::unexpected(std::move(played.error()));
  }
  if (block.result_line) {
    if (auto special = parse_kif_result_line(*block.result_line, replay.position.side_to_move())) {
      variation.terminal = result_entry(*block.result_line, std::move(*special));
    }
  }
  return variation;
}

}  // namespace

std::expected<Record, Ki2Error> record_from_ki2(std::string_view text) {
  const std::vector<std::string_view> lines = split_record_lines(text);
  TextRecordHeader header = read_text_record_header(lines, ends_ki2_header);
  const auto sfen = text_record_start_sfen(header);
  if (!sfen) return std::unexpected(Ki2Error::invalid_line(sfen.error()));
  auto start = Position::from_sfen(*sfen);
  if (!start) return std::unexpected(Ki2Error::sfen_error(std::move(start.error())));

  Replay replay{std::move(*start), 0, std::nullopt};
  std::vector<LinePoint> points{{ROOT_RECORD_NODE, replay.position.to_position_state(), std::nullopt}};
  std::vector<AnnotatedMove> moves;
  std::optional<AnnotatedSpecial> terminal;
  std::vector<VariationBlock> blocks;
  // The root's comment, and a consumed time read before the first move.
  NodeAnnotation root;
  root.comment = joined_comments(header.comments);
  NodeAnnotation pending;
  bool ended = false;

  for (std::size_t i = header.body_start; i < lines.size();) {
    const std::string_view line = trim_unicode_white_space(lines[i]);
    if (line.starts_with("変化")) {
      i = collect_variation_block(lines, i, blocks);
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
      if (auto special = parse_kif_result_line(line, replay.position.side_to_move())) {
        terminal = result_entry(line, std::move(*special));
      }
      ended = true;
      continue;
    }
    NodeAnnotation* last = moves.empty() ? nullptr : &moves.back().annotation;
    // Before the first move, comments belong to the root and a time waits for the first move.
    if (!last && (line.starts_with('*') || line.starts_with('\''))) {
      if (read_annotation_line(line, nullptr, root)) continue;
    }
    if (read_annotation_line(line, last, pending)) continue;
    auto played = play_line(replay, line, moves, pending, points, [&] { return Ki2Error::illegal_move(moves.size()); });
    if (!played) return std::unexpected(std::move(played.error()));
  }

  auto record = Record::from_main_line(*sfen, std::move(moves), std::move(terminal));
  if (!record) return std::unexpected(Ki2Error::invalid_line(to_string(record.error())));
  record->set_initial_comment(std::move(root.comment));
  record->metadata() = std::move(header.metadata);
  if (!blocks.empty()) {
    const std::vector<RecordNodeId> ids = record->main_line_ids();
    for (std::size_t k = 0; k < ids.size(); ++k) points[k + 1].node = ids[k];
    for (const VariationBlock& block : blocks) {
      if (auto attached = attach_variation<Ki2Error>(*record, points, block, read_block); !attached) {
        return std::unexpected(std::move(attached.error()));
      }
    }
  }
  return std::move(*record);
}

}  // namespace tavlon
