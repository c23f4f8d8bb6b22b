#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "board/position/position.h"
#include "records/formats/kif/kif_text.h"
#include "records/formats/start_board.h"
#include "records/record.h"
#include "records/record_editor.h"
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
  // Whether a diagram stood in the header, even one with no piece on its board or in a hand.
  bool diagram = false;
  std::size_t body_start = 0;
};

// Reads header lines until `ends_header` accepts a trimmed line (which starts the body) or the
// text ends. A board diagram is recognised before the end test, so that its file-number line is
// never taken for the body.
TextRecordHeader read_text_record_header(const std::vector<std::string_view>& lines,
                                         bool (*ends_header)(std::string_view trimmed));

// The start position: the diagram's when one stands in the header, else the 手合割 handicap,
// else the standard start position. Maps that make no position, or a 手合割 name that is neither
// a known handicap nor "その他" with no diagram to give the position, fail with what to report.
std::expected<PositionState, StartMapError> text_record_start(const TextRecordHeader& header);

// The header comments joined with "\n", absent when there are none.
std::optional<std::string> joined_comments(const std::vector<std::string_view>& comments);

// A comment line: one that begins with "*" or "'".
inline bool is_comment_line(std::string_view line) { return line.starts_with('*') || line.starts_with('\''); }

// Reads a trimmed body line that annotates moves: an evaluation line ("**評価値=" and a signed
// number), a comment line (leading "*" or "'") or a consumed-time line ("消費時間"). The value
// goes to `last`, the node of the last move read, or, before the first move, to `pending` (an
// evaluation before the first move is dropped). False when the line is none of these.
bool read_annotation_line(std::string_view line, RecordNode* last, NodeAnnotation& pending);

// A comment line after a terminal: its text goes to the terminal's comment. False for any
// other line.
bool read_terminal_comment(std::string_view line, RecordNode& terminal);

// The result line standing after the line at `index` and the comment lines that follow it,
// trimmed; nothing when another line comes first.
std::optional<std::string_view> result_line_after(const std::vector<std::string_view>& lines, std::size_t index);

// One line of play being read: the main line, or the line of a 変化 block.
struct TextLine {
  RecordNodeId tip = ROOT_RECORD_NODE;
  std::size_t moves = 0;
  // What was read before the line's first move (the main line's holds the root comment).
  NodeAnnotation pending;
  // The terminal that ended the line, once one did.
  std::optional<RecordNodeId> terminal;
  bool ended = false;
};

// The record a KIF or KI2 text builds, in one pass through the record editor: the main line
// as it is read, and each 変化 block as its branch point on the line read last, then its moves.
class TextRecordTree {
 public:
  explicit TextRecordTree(RecordEditor editor) : editor_(std::move(editor)) {}

  bool in_variation() const { return in_variation_; }
  TextLine& line() { return in_variation_ ? variation_ : main_; }
  TextLine& main() { return main_; }
  // The node of the line's last move; null before its first.
  RecordNode* last_node(const TextLine& line) { return line.moves > 0 ? &editor_.node_to_annotate(line.tip) : nullptr; }
  RecordNode& node(RecordNodeId id) { return editor_.node_to_annotate(id); }

  // Puts the cursor at the tip of the line being read, for its next move; the position there
  // and the destination a 同 names.
  std::expected<void, RecordError> go_to_tip();
  const Position& position() const { return editor_.position(); }
  std::optional<Square> previous() const { return editor_.last_destination(); }

  // Tests the move and adds it to the line being read; on the main line it stays its parent's
  // first child even when a block already branched there.
  std::expected<void, RecordError> append_move(Move move, NodeAnnotation annotation);
  // Ends the line being read with a terminal entry, placed as append_move places a move.
  std::expected<void, RecordError> append_terminal(AnnotatedSpecial terminal);

  // Opens a block at its start ply on the line read last (its terminal left out); false when
  // the line has fewer than start_ply - 1 moves.
  bool open_variation(uint64_t start_ply);
  void close_variation() { in_variation_ = false; }

  // The record, with the root comment and the metadata.
  Record finish(std::optional<std::string> root_comment, RecordMetadata metadata) &&;

 private:
  std::expected<void, RecordError> placed(std::expected<RecordNodeId, RecordError> added);

  RecordEditor editor_;
  TextLine main_;
  TextLine variation_;
  bool in_variation_ = false;
};

// The start of a read: the text's lines, its header and the tree with the start position.
struct TextRecordRead {
  std::vector<std::string_view> lines;
  TextRecordHeader header;
  TextRecordTree tree;
};

// Splits the text, reads the header and sets up the start position and the tree.
template <class Error>
std::expected<TextRecordRead, Error> begin_text_record(std::string_view text, bool (*ends_header)(std::string_view)) {
  std::vector<std::string_view> lines = split_record_lines(text);
  TextRecordHeader header = read_text_record_header(lines, ends_header);
  auto start = text_record_start(header);
  if (!start) {
    if (const auto* sfen_error = std::get_if<SfenError>(&start.error())) return std::unexpected(Error::sfen_error(*sfen_error));
    return std::unexpected(Error::invalid_line(std::get<std::string>(start.error())));
  }
  return TextRecordRead{std::move(lines), std::move(header),
                        TextRecordTree(RecordEditor::from_record(Record::from_start(std::move(*start)),
                                                                 RecordEditor::History::Bounded))};
}

// A step of the tree as the reader's result: an illegal move is IllegalMove with its index on
// the main line, or InvalidMove carrying `line` in a block; any other failure an invalid line
// carrying the record error's message.
template <class Error>
std::expected<void, Error> text_tree_step(std::expected<void, RecordError> done, std::string_view line,
                                          TextRecordTree& tree) {
  if (done) return {};
  if (done.error().kind() != RecordError::Kind::IllegalMove) return std::unexpected(Error::invalid_line(to_string(done.error())));
  if (tree.in_variation()) return std::unexpected(Error::invalid_move(line));
  return std::unexpected(Error::illegal_move(tree.main().moves));
}

// How a move that the legality test refused ended the game, when the text says it did: the
// next line that is not empty is a 反則勝ち or 反則負け terminal line (KIF) or result line. The
// side that made the refused move (the side to move, `mover`) loses, unless a result line after
// it names another winner; the refused move's text is the first line of the terminal's comment.
// `next` is the index of the first line after the terminal's own.
struct RefusedMoveEnding {
  AnnotatedSpecial terminal;
  std::size_t next = 0;
};
std::optional<RefusedMoveEnding> refused_move_ending(const std::vector<std::string_view>& lines, std::size_t next,
                                                     Color mover, std::string_view refused, bool terminal_lines);

}  // namespace tavlon
