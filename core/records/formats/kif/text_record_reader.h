#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <format>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/position/position.h"
#include "board/position/position_state.h"
#include "records/board_maps.h"
#include "records/record.h"
#include "records/record_metadata.h"
#include "types/square.h"

namespace tavlon {

// What the header of a KIF or KI2 text holds: the metadata, the comment lines, a board diagram
// with its hand lines and side mark, and where the body starts.
struct TextRecordHeader {
  RecordMetadata metadata;
  std::vector<std::string_view> comments;
  CsaBoardMap board;
  CsaHandMap hands{{'+', {}}, {'-', {}}};
  std::optional<Color> side_to_move;
  std::size_t body_start = 0;
};

// Reads header lines until `ends_header` accepts a trimmed line (which starts the body) or the
// text ends. A board diagram is recognised before the end test, so that its file-number line is
// never taken for the body.
TextRecordHeader read_text_record_header(const std::vector<std::string_view>& lines,
                                         bool (*ends_header)(std::string_view trimmed));

// The start SFEN: the diagram when it holds a piece, else the 手合割 handicap, else the standard
// start position. A map that does not make SFEN fields, or a 手合割 name that is neither a known
// handicap nor "その他" with no diagram to give the position, fails with the text to report.
std::expected<std::string, std::string> text_record_start_sfen(const TextRecordHeader& header);

// The header comments joined with "\n", absent when there are none.
std::optional<std::string> joined_comments(const std::vector<std::string_view>& comments);

// One ply of the line a variation block may branch from: the node reached, the bare position
// (what a variation needs to start there; history older than the branch is not) and the
// destination a 同 would refer to.
struct LinePoint {
  RecordNodeId node = NO_RECORD_NODE;
  PositionState position;
  std::optional<Square> previous;
};

// A "変化" block as collected: its start ply and its lines, unread.
struct VariationBlock {
  uint64_t start_ply = 1;
  std::vector<std::string_view> lines;
  // The "まで" line that closed the block, when one did (no blank line between).
  std::optional<std::string_view> result_line;
};

// Collects the block opened at lines[index]: the lines up to the first empty one, the next
// "変化" line or a "まで" line (taken as the block's own result line). Returns the index of the
// first line after what it took.
std::size_t collect_variation_block(const std::vector<std::string_view>& lines, std::size_t index,
                                    std::vector<VariationBlock>& blocks);

// The moves a block reads, with the line points after each and an optional terminal.
struct VariationMoves {
  std::vector<AnnotatedMove> moves;
  std::vector<LinePoint> points;
  std::optional<AnnotatedSpecial> terminal;
};

}  // namespace tavlon

namespace tavlon {

// Reads a trimmed body line that annotates moves: an evaluation line ("**評価値=" and a signed
// number), a comment line (leading "*" or "'") or a consumed-time line ("消費時間"). The value
// goes to `last`, the annotation of the last move read, or, before the first move, to
// `pending` (an evaluation before the first move is dropped). False when the line is none of
// these.
bool read_annotation_line(std::string_view line, NodeAnnotation* last, NodeAnnotation& pending);

// Attaches a block's moves (and terminal) below the node at its start ply on the current line,
// then makes the block's line the current one: the line keeps its points up to the start and
// continues with the block's. `read` gives the block's moves from the start point.
template <class Error, class ReadBlock>
std::expected<void, Error> attach_variation(Record& record, std::vector<LinePoint>& line, const VariationBlock& block,
                                            ReadBlock read) {
  if (block.start_ply - 1 >= line.size()) {
    return std::unexpected(Error::invalid_line(std::format("variation start out of range: {}", block.start_ply)));
  }
  const std::size_t start = static_cast<std::size_t>(block.start_ply - 1);
  std::expected<VariationMoves, Error> read_moves = read(block, line[start]);
  if (!read_moves) return std::unexpected(std::move(read_moves.error()));
  VariationMoves& variation = *read_moves;
  const RecordNodeId parent = line[start].node;
  auto ids = record.append_move_chain(parent, std::move(variation.moves));
  if (!ids) return std::unexpected(Error::invalid_line(to_string(ids.error())));
  if (variation.terminal) {
    auto added = record.add_child(ids->empty() ? parent : ids->back(), std::move(variation.terminal->special),
                                  std::move(variation.terminal->annotation));
    if (!added) return std::unexpected(Error::invalid_line(to_string(added.error())));
  }
  line.resize(start + 1);
  for (std::size_t i = 0; i < ids->size(); ++i) {
    variation.points[i].node = (*ids)[i];
    line.push_back(std::move(variation.points[i]));
  }
  return {};
}

}  // namespace tavlon
