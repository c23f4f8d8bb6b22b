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

// The line a variation block may branch from: per ply the node reached and the destination a
// 同 refers to, and every 32nd position in full. A position in between is replayed from the one
// before it, so a line costs a few bytes per ply instead of a position copy per ply.
class LineHistory {
 public:
  explicit LineHistory(const Position& start);

  // Plies held plus one: entry 0 is the start, at the root.
  std::size_t size() const { return nodes_.size(); }
  // Adds the ply of a move just played: its node, its destination and the position after it.
  void push(RecordNodeId node, Square to, const Position& after);
  // Keeps the first `size` entries.
  void truncate(std::size_t size);

  RecordNodeId node(std::size_t ply) const { return nodes_[ply]; }
  std::optional<Square> previous(std::size_t ply) const;
  // The position after `ply` moves of the line; the moves come from the record's nodes.
  Position position(std::size_t ply, const Record& record) const;

 private:
  static constexpr std::size_t CHECKPOINT_INTERVAL = 32;

  std::vector<RecordNodeId> nodes_;
  std::vector<Square> previous_;
  std::vector<PositionState> checkpoints_;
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

// One read of a text: its lines and header, the record as it grows, the main line's replay
// and history, and what the body gave besides moves.
struct TextRecordRead {
  std::vector<std::string_view> lines;
  TextRecordHeader header;
  Record record;
  TextReplay replay;
  LineHistory line;
  // The main line's last node and its number of moves.
  RecordNodeId tip = ROOT_RECORD_NODE;
  std::size_t moves = 0;
  std::optional<AnnotatedSpecial> terminal;
  std::vector<VariationBlock> blocks;
};

// Splits the text, reads the header and sets up the start position and the record.
template <class Error>
std::expected<TextRecordRead, Error> begin_text_record(std::string_view text, bool (*ends_header)(std::string_view)) {
  std::vector<std::string_view> lines = split_record_lines(text);
  TextRecordHeader header = read_text_record_header(lines, ends_header);
  auto sfen = text_record_start_sfen(header);
  if (!sfen) return std::unexpected(Error::invalid_line(sfen.error()));
  auto start = Position::from_sfen(*sfen);
  if (!start) return std::unexpected(Error::sfen_error(std::move(start.error())));
  auto record = Record::create(std::move(*sfen));
  if (!record) return std::unexpected(Error::invalid_line(to_string(record.error())));
  LineHistory line(*start);
  return TextRecordRead{std::move(lines), std::move(header), std::move(*record), {std::move(*start), 0, std::nullopt},
                        std::move(line), ROOT_RECORD_NODE, 0, std::nullopt, {}};
}

// Adds a move just played on the replay (whose previous destination is already the move's) as a
// child of `tip`, which becomes the new node, and records the ply in the line's history.
template <class Error>
std::expected<void, Error> add_text_move(Record& record, RecordNodeId& tip, Move move, NodeAnnotation annotation,
                                         const TextReplay& replay, LineHistory& line) {
  auto id = record.add_child(tip, move, std::move(annotation));
  if (!id) return std::unexpected(Error::invalid_line(to_string(id.error())));
  tip = *id;
  line.push(tip, *replay.previous, replay.position);
  return {};
}

template <class Error>
std::expected<void, Error> add_text_terminal(Record& record, RecordNodeId tip, AnnotatedSpecial terminal) {
  auto id = record.add_child(tip, std::move(terminal.special), std::move(terminal.annotation));
  if (!id) return std::unexpected(Error::invalid_line(to_string(id.error())));
  return {};
}

// Reads a trimmed body line that annotates moves: an evaluation line ("**評価値=" and a signed
// number), a comment line (leading "*" or "'") or a consumed-time line ("消費時間"). The value
// goes to `last`, the annotation of the last move read, or, before the first move, to
// `pending` (an evaluation before the first move is dropped). False when the line is none of
// these.
bool read_annotation_line(std::string_view line, NodeAnnotation* last, NodeAnnotation& pending);

// Reads a block below the node at its start ply on the current line, which then becomes the
// block's line: it keeps its plies up to the start and continues with the block's.
// `read(record, block, parent, replay, line)` adds the block's nodes below `parent`.
template <class Error, class ReadBlock>
std::expected<void, Error> attach_variation(Record& record, LineHistory& line, const VariationBlock& block,
                                            ReadBlock read) {
  if (block.start_ply - 1 >= line.size()) {
    return std::unexpected(Error::invalid_line(std::format("variation start out of range: {}", block.start_ply)));
  }
  const std::size_t start = static_cast<std::size_t>(block.start_ply - 1);
  TextReplay replay{line.position(start, record), 0, line.previous(start)};
  const RecordNodeId parent = line.node(start);
  line.truncate(start + 1);
  return read(record, block, parent, replay, line);
}

// Ends the main line with its terminal, puts the root comment and the metadata on the record,
// then attaches the variation blocks in text order.
template <class Error, class ReadBlock>
std::expected<Record, Error> finish_text_record(TextRecordRead read, std::optional<std::string> root_comment,
                                                ReadBlock read_block) {
  if (read.terminal) {
    if (auto added = add_text_terminal<Error>(read.record, read.tip, std::move(*read.terminal)); !added) {
      return std::unexpected(std::move(added.error()));
    }
  }
  read.record.set_initial_comment(std::move(root_comment));
  read.record.metadata() = std::move(read.header.metadata);
  for (const VariationBlock& block : read.blocks) {
    if (auto attached = attach_variation<Error>(read.record, read.line, block, read_block); !attached) {
      return std::unexpected(std::move(attached.error()));
    }
  }
  return std::move(read.record);
}

}  // namespace tavlon
