/*
 * Provides the steps for turning the lines of a game record into a tree of moves. The header is
 * read up to the first body line, and text_record_start makes the starting position from it.
 * TextRecordTree then appends moves and terminals at the tip of the line being read, opens
 * variations from the line read last, and gives up its record in finish. The remaining functions
 * read the lines around the moves: evaluations, comments, times, result lines and the ending that
 * follows a refused move.
 */
#include "records/formats/kif/text_record_reader.h"

#include <charconv>

#include "board/position/parser.h"
#include "records/formats/kif/handicap_names.h"
#include "records/formats/kif/kif_board.h"
#include "records/formats/kif/kif_header.h"
#include "records/formats/kif/kif_terminal.h"
#include "records/formats/kif/kif_text.h"
#include "text/unicode.h"
#include "types/internal_error.h"
#include "types/text_form.h"

namespace tavlon {

// The collected comments are views into the record text, which must therefore outlive the header.
TextRecordHeader read_text_record_header(const std::vector<std::string_view>& lines,
                                         bool (*ends_header)(std::string_view trimmed)) {
  TextRecordHeader header;
  std::size_t i = 0;
  while (i < lines.size()) {
    const std::string_view line = trim_unicode_white_space(lines[i]);
    if (line.empty()) {
      ++i;
    } else if (is_kif_board_header(lines[i])) {
      header.diagram = true;
      KifBoardRows rows = parse_kif_board_row(lines, i);
      // A second diagram overwrites the squares it gives and leaves the others as the earlier one
      // set them.
      for (auto& [square, piece] : rows.board) header.board[square] = std::move(piece);
      i = rows.next;
    } else if (ends_header(line)) {
      // The line that ends the header is not consumed: body_start points at it, or past the last
      // line when none is found.
      break;
    } else {
      if (line.starts_with('*')) {
        if (const std::string_view comment = comment_text(line, "*"); !comment.empty()) header.comments.push_back(comment);
      } else if (line == "先手番") {
        header.side_to_move = BLACK;
      } else if (line == "後手番") {
        header.side_to_move = WHITE;
      } else if (!read_kif_hand_line(line, header.hands)) {
        // Takes whatever no earlier test claimed, so the more specific forms have to be tried
        // before it.
        parse_kif_header_line(header.metadata, line);
      }
      ++i;
    }
  }
  header.body_start = i;
  return header;
}

// Hands and side to move count only together with a diagram; otherwise the handicap name alone
// decides the start, with 平手 when none is given.
std::expected<PositionState, StartMapError> text_record_start(const TextRecordHeader& header) {
  // A diagram is its position even when nothing stands on it or in a hand.
  if (header.diagram) return start_from_maps(header.board, header.hands, header.side_to_move.value_or(BLACK));
  const auto it = header.metadata.attributes.find("手合割");
  // Without a diagram nothing else says where an unknown handicap starts.
  const bool even = it == header.metadata.attributes.end() || it->second == "その他";
  const std::string_view name = even ? std::string_view("平手") : std::string_view(it->second);
  const auto sfen = handicap_sfen_from_name(name);
  if (!sfen) return std::unexpected(format_text("手合割：{}", it->second));
  auto start = parse_sfen(*sfen);
  // The SFEN comes from the handicap lookup and not from the record, so a failure here is a fault
  // of the program and not of the input.
  if (!start) internal_error("handicap SFEN texts parse");
  return *start;
}

std::optional<std::string> joined_comments(const std::vector<std::string_view>& comments) {
  if (comments.empty()) return std::nullopt;
  std::string text;
  for (const std::string_view comment : comments) {
    if (!text.empty()) text += '\n';
    text += comment;
  }
  return text;
}

// After append_terminal the tip is the last move again while the cursor may stand on the terminal,
// so the cursor is brought back before anything is appended.
std::expected<void, RecordError> TextRecordTree::go_to_tip() {
  const RecordNodeId tip = line().tip;
  if (editor_.current() == tip) return {};
  return editor_.go_to(tip);
}

std::expected<void, RecordError> TextRecordTree::placed(std::expected<RecordNodeId, RecordError> added) {
  if (!added) return std::unexpected(added.error());
  TextLine& read = line();
  // A block read earlier may already branch where the main line goes on.
  if (!in_variation_ && editor_.record().node(read.tip).children.size() > 1) {
    if (auto moved = editor_.move_current_to_front(); !moved) return moved;
  }
  read.tip = *added;
  return {};
}

std::expected<void, RecordError> TextRecordTree::append_move(Move move, NodeAnnotation annotation) {
  if (auto moved = go_to_tip(); !moved) return moved;
  if (auto added = placed(editor_.append_move(move, std::move(annotation))); !added) return added;
  ++line().moves;
  return {};
}

std::expected<void, RecordError> TextRecordTree::append_terminal(AnnotatedSpecial terminal) {
  if (auto moved = go_to_tip(); !moved) return moved;
  // placed() moves the tip onto the terminal, so the last move is remembered here and restored
  // below. Later moves then attach beside the terminal and not under it.
  const RecordNodeId tip = line().tip;
  if (auto added = placed(editor_.append_special(std::move(terminal.special), std::move(terminal.annotation))); !added) {
    return added;
  }
  TextLine& read = line();
  read.terminal = read.tip;
  read.tip = tip;
  read.ended = true;
  return {};
}

bool TextRecordTree::open_variation(uint64_t start_ply) {
  // The line read last is where the cursor stands, less its terminal.
  if (editor_.current() != ROOT_RECORD_NODE && editor_.record().node(editor_.current()).move() == nullptr) {
    editor_.go_up_to(editor_.depth() - 1);
  }
  // Plies count from 1, so a variation at ply 3 hangs from depth 2. With the cursor at depth 5,
  // ply 6 is accepted and ply 7 refused. A start_ply of 0 wraps to the largest value and is
  // refused too.
  if (start_ply - 1 > editor_.depth()) return false;
  editor_.go_up_to(static_cast<std::size_t>(start_ply - 1));
  variation_ = TextLine{};
  variation_.tip = editor_.current();
  in_variation_ = true;
  return true;
}

// Consumes the tree, as the record is moved out of the editor. The root comment and metadata
// replace what the record held.
Record TextRecordTree::finish(std::optional<std::string> root_comment, RecordMetadata metadata) && {
  Record record = std::move(editor_).into_record();
  record.set_initial_comment(std::move(root_comment));
  record.metadata() = std::move(metadata);
  return record;
}

namespace {

bool is_illegal_move_ending(const SpecialMove& special) {
  return special.kind.tag == SpecialKind::WinByIllegalMove || special.kind.tag == SpecialKind::LoseByIllegalMove;
}

bool names_illegal_move_ending(std::string_view line) {
  return line.find("反則勝ち") != std::string_view::npos || line.find("反則負け") != std::string_view::npos;
}

std::size_t next_filled_line(const std::vector<std::string_view>& lines, std::size_t index) {
  while (index < lines.size() && trim_unicode_white_space(lines[index]).empty()) ++index;
  return index;
}

}  // namespace

// Tells whether the text after a refused move ends the game by an illegal move. If so, the refused
// text becomes the terminal's comment; otherwise nothing is returned. Without terminal_lines, a まで
// line is the one form accepted.
std::optional<RefusedMoveEnding> refused_move_ending(const std::vector<std::string_view>& lines, std::size_t next,
                                                     Color mover, std::string_view refused, bool terminal_lines) {
  next = next_filled_line(lines, next);
  if (next == lines.size()) return std::nullopt;
  const std::string_view line = trim_unicode_white_space(lines[next]);
  RefusedMoveEnding ending;
  // The refused move was not played, so mover is still to move and is taken as the loser unless a
  // result line names another winner. If Black's move is refused and 反則勝ち follows alone, the entry
  // is LoseByIllegalMove with WhiteWinByIllegalMove.
  Color winner = ~mover;
  std::optional<std::string_view> result_line;
  if (line.starts_with(RESULT_WORD)) {
    if (!names_illegal_move_ending(line)) return std::nullopt;
    result_line = line;
  } else {
    auto special = terminal_lines ? parse_kif_special_line(line, mover) : std::nullopt;
    if (!special || !is_illegal_move_ending(special->special)) return std::nullopt;
    if (special->time_ms) ending.terminal.annotation.time = ElapsedTime::from_milliseconds(*special->time_ms);
    result_line = result_line_after(lines, next + 1);
  }
  if (result_line) {
    if (const auto named = parse_kif_result_line(*result_line, mover)) {
      if (is_black_win(named->result)) winner = BLACK;
      if (is_white_win(named->result)) winner = WHITE;
    }
  }
  ending.terminal.special.kind = winner == mover ? SpecialKind::WinByIllegalMove : SpecialKind::LoseByIllegalMove;
  ending.terminal.special.result = winner == BLACK ? GameResult::BlackWinByIllegalMove : GameResult::WhiteWinByIllegalMove;
  ending.terminal.special.raw = std::string(line);
  ending.terminal.annotation.comment = std::string(refused);
  // Passes the line just used and no more; a result line found further on is left for the caller.
  ending.next = next + 1;
  return ending;
}

}  // namespace tavlon

namespace tavlon {

namespace {

constexpr std::string_view EVAL_PREFIX = "**評価値=";

// A signed 32-bit decimal: an optional sign and ASCII digits only.
std::optional<int32_t> parse_i32(std::string_view text) {
  int32_t value = 0;
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text[0] == '+') return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number within range, so trailing characters or an overflow give
  // nothing.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// Returns true when the line is used up, even if it changed nothing. With no node to annotate yet,
// comments and times are held in pending, while an evaluation is dropped.
bool read_annotation_line(std::string_view line, RecordNode* last, NodeAnnotation& pending) {
  // Tested before comments, because the prefix itself begins with a comment mark. 12 is the
  // prefix's length in bytes.
  if (line.size() >= 12 && line.starts_with(EVAL_PREFIX)) {
    while (line.starts_with(EVAL_PREFIX)) line.remove_prefix(EVAL_PREFIX.size());
    const auto value = parse_i32(line);
    if (last && value) {
      // Starts from the information already stored, so that its other fields survive the new
      // evaluation.
      EngineInfo info = last->engine_info().value_or(EngineInfo{});
      info.eval = EngineEval::from_score(*value);
      last->set_engine_info(std::move(info));
    }
    return true;
  }
  if (is_comment_line(line)) {
    if (const std::string_view text = comment_text(line, KIF_COMMENT_MARKS); !text.empty()) {
      append_comment_line(last ? last->edit_annotation().comment : pending.comment, text);
    }
    return true;
  }
  if (line.find(CONSUMED_TIME_WORD) != std::string_view::npos) {
    if (const auto ms = parse_consumed_time_comment(line)) {
      const ElapsedTime time = ElapsedTime::from_milliseconds(*ms);
      if (last) {
        last->set_time(time);
      } else {
        pending.time = time;
      }
    }
    return true;
  }
  return false;
}

// Looks past blank and comment lines and stops at anything else, so a result line further away is
// not taken for this ending.
std::optional<std::string_view> result_line_after(const std::vector<std::string_view>& lines, std::size_t index) {
  for (; index < lines.size(); ++index) {
    const std::string_view text = trim_unicode_white_space(lines[index]);
    if (text.starts_with(RESULT_WORD)) return text;
    if (!text.empty() && !is_comment_line(text)) break;
  }
  return std::nullopt;
}

// Evaluation and time lines get no special treatment after a terminal; a comment line goes into
// its comment, and one with marks alone is used up without effect.
bool read_terminal_comment(std::string_view line, RecordNode& terminal) {
  if (!is_comment_line(line)) return false;
  if (const std::string_view text = comment_text(line, KIF_COMMENT_MARKS); !text.empty()) {
    append_comment_line(terminal.edit_annotation().comment, text);
  }
  return true;
}

}  // namespace tavlon
