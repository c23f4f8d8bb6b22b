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
#include "records/formats/kif/kif_text.h"
#include "records/record.h"
#include "records/record_metadata.h"
#include "records/replay.h"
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


// The position a reader replays, its rebuild counter and the destination a 同 refers to.
struct TextReplay {
  Position position;
  uint64_t counter = 0;
  std::optional<Square> previous;
};

// Tests a move with the record rules and plays it, keeping the replay's state stack short:
// false when the move is illegal. A game ply past 16 bits and a failed rebuild are errors.
template <class Error>
std::expected<bool, Error> play_text_move(TextReplay& replay, Move move) {
  const auto widened = check_record_move(replay.position, move);
  if (!widened) {
    if (widened.error().kind() == RecordError::Kind::PlyOverflow) {
      return std::unexpected(Error::invalid_line(to_string(widened.error())));
    }
    return false;
  }
  replay.position.do_move(*widened);
  if (auto compacted = compact_replay_state(replay.position, replay.counter); !compacted) {
    return std::unexpected(Error::sfen_error(std::move(compacted.error())));
  }
  return true;
}

// One read of a text: its lines and header, the main line's replay and what the body gave.
struct TextRecordRead {
  std::vector<std::string_view> lines;
  TextRecordHeader header;
  std::string sfen;
  TextReplay replay;
  // The main line's points, from the start position on.
  std::vector<LinePoint> points;
  std::vector<AnnotatedMove> moves;
  std::optional<AnnotatedSpecial> terminal;
  std::vector<VariationBlock> blocks;
  std::optional<std::string> root_comment;
};

// Splits the text, reads the header and sets up the start position.
template <class Error>
std::expected<TextRecordRead, Error> begin_text_record(std::string_view text, bool (*ends_header)(std::string_view)) {
  std::vector<std::string_view> lines = split_record_lines(text);
  TextRecordHeader header = read_text_record_header(lines, ends_header);
  auto sfen = text_record_start_sfen(header);
  if (!sfen) return std::unexpected(Error::invalid_line(sfen.error()));
  auto start = Position::from_sfen(*sfen);
  if (!start) return std::unexpected(Error::sfen_error(std::move(start.error())));
  std::vector<LinePoint> points{{ROOT_RECORD_NODE, start->to_position_state(), std::nullopt}};
  std::optional<std::string> root_comment = joined_comments(header.comments);
  return TextRecordRead{std::move(lines), std::move(header), std::move(*sfen), {std::move(*start), 0, std::nullopt},
                        std::move(points), {}, {}, {}, std::move(root_comment)};
}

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

// Builds the record from the main line, then attaches the variation blocks in text order.
template <class Error, class ReadBlock>
std::expected<Record, Error> finish_text_record(TextRecordRead read, ReadBlock read_block) {
  auto record = Record::from_main_line(std::move(read.sfen), std::move(read.moves), std::move(read.terminal));
  if (!record) return std::unexpected(Error::invalid_line(to_string(record.error())));
  record->set_initial_comment(std::move(read.root_comment));
  record->metadata() = std::move(read.header.metadata);
  if (!read.blocks.empty()) {
    const std::vector<RecordNodeId> ids = record->main_line_ids();
    for (std::size_t k = 0; k < ids.size(); ++k) read.points[k + 1].node = ids[k];
    for (const VariationBlock& block : read.blocks) {
      if (auto attached = attach_variation<Error>(*record, read.points, block, read_block); !attached) {
        return std::unexpected(std::move(attached.error()));
      }
    }
  }
  return std::move(*record);
}

}  // namespace tavlon
