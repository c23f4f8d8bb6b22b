#include "records/formats/kif/text_record_reader.h"

#include <algorithm>
#include <charconv>
#include <format>

#include "records/formats/kif/handicap_names.h"
#include "records/formats/kif/kif_board.h"
#include "records/formats/kif/kif_header.h"
#include "records/formats/kif/kif_text.h"
#include "text/unicode.h"

namespace tavlon {

TextRecordHeader read_text_record_header(const std::vector<std::string_view>& lines,
                                         bool (*ends_header)(std::string_view trimmed)) {
  TextRecordHeader header;
  std::size_t i = 0;
  while (i < lines.size()) {
    const std::string_view line = trim_unicode_white_space(lines[i]);
    if (line.empty()) {
      ++i;
    } else if (is_kif_board_header(lines[i])) {
      KifBoardRows rows = parse_kif_board_row(lines, i);
      for (auto& [square, piece] : rows.board) header.board[square] = std::move(piece);
      i = rows.next;
    } else if (ends_header(line)) {
      break;
    } else {
      if (line.starts_with('*')) {
        if (const std::string_view comment = comment_text(line, "*"); !comment.empty()) header.comments.push_back(comment);
      } else if (line == "先手番") {
        header.side_to_move = BLACK;
      } else if (line == "後手番") {
        header.side_to_move = WHITE;
      } else if (!read_kif_hand_line(line, header.hands)) {
        parse_kif_header_line(header.metadata, line);
      }
      ++i;
    }
  }
  header.body_start = i;
  return header;
}

std::expected<std::string, std::string> text_record_start_sfen(const TextRecordHeader& header) {
  if (!header.board.empty()) {
    const auto board = sfen_board_from_map(header.board);
    if (!board) return std::unexpected(board.error());
    const auto hands = sfen_hands_from_map(header.hands);
    if (!hands) return std::unexpected(hands.error());
    return std::format("{} {} {} 1", *board, header.side_to_move == WHITE ? "w" : "b", *hands);
  }
  const auto it = header.metadata.attributes.find("手合割");
  if (it == header.metadata.attributes.end()) return std::string(handicap_sfen_from_name("平手").value());
  if (const auto sfen = handicap_sfen_from_name(it->second)) return std::string(*sfen);
  // Without a diagram nothing else says where an unknown handicap starts.
  if (it->second == "その他") return std::string(handicap_sfen_from_name("平手").value());
  return std::unexpected(std::format("手合割：{}", it->second));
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

LineHistory::LineHistory(const Position& start)
    : nodes_{ROOT_RECORD_NODE}, previous_{SQ_NONE}, checkpoints_{start.to_position_state()} {}

void LineHistory::push(RecordNodeId node, Square to, const Position& after) {
  nodes_.push_back(node);
  previous_.push_back(to);
  if ((nodes_.size() - 1) % CHECKPOINT_INTERVAL == 0) checkpoints_.push_back(after.to_position_state());
}

void LineHistory::truncate(std::size_t size) {
  nodes_.resize(size);
  previous_.resize(size);
  checkpoints_.resize((size - 1) / CHECKPOINT_INTERVAL + 1);
}

std::optional<Square> LineHistory::previous(std::size_t ply) const {
  return previous_[ply] == SQ_NONE ? std::nullopt : std::optional(previous_[ply]);
}

Position LineHistory::position(std::size_t ply, const Record& record) const {
  const std::size_t checkpoint = ply / CHECKPOINT_INTERVAL;
  Position position = Position::from_position_state(checkpoints_[checkpoint]);
  // The moves were tested when they were read; they only need playing again.
  for (std::size_t k = checkpoint * CHECKPOINT_INTERVAL + 1; k <= ply; ++k) {
    position.do_move(position.move32_from_move(*record.node(nodes_[k]).move()));
  }
  return position;
}

std::size_t collect_variation_block(const std::vector<std::string_view>& lines, std::size_t index,
                                    std::vector<VariationBlock>& blocks) {
  VariationBlock block;
  const std::string_view opening = trim_unicode_white_space(lines[index]);
  block.start_ply = std::max<uint64_t>(digits_to_number(opening), 1);
  std::size_t i = index + 1;
  for (; i < lines.size(); ++i) {
    const std::string_view line = trim_unicode_white_space(lines[i]);
    if (line.empty() || line.starts_with("変化")) break;
    if (line.starts_with("まで")) {
      block.result_line = line;
      ++i;
      break;
    }
    block.lines.push_back(lines[i]);
  }
  blocks.push_back(std::move(block));
  return i;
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
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

bool read_annotation_line(std::string_view line, NodeAnnotation* last, NodeAnnotation& pending) {
  if (line.size() >= 12 && line.starts_with(EVAL_PREFIX)) {
    while (line.starts_with(EVAL_PREFIX)) line.remove_prefix(EVAL_PREFIX.size());
    const auto value = parse_i32(line);
    if (last && value) {
      EngineInfo info = last->engine_info.value_or(EngineInfo{});
      info.eval = EngineEval::from_score(*value);
      last->set_engine_info(std::move(info));
    }
    return true;
  }
  if (line.starts_with('*') || line.starts_with('\'')) {
    if (const std::string_view text = comment_text(line, "*'"); !text.empty()) {
      append_comment_line((last ? last : &pending)->comment, text);
    }
    return true;
  }
  if (line.find("消費時間") != std::string_view::npos) {
    if (const auto ms = parse_consumed_time_comment(line)) (last ? last : &pending)->time = ElapsedTime::from_milliseconds(*ms);
    return true;
  }
  return false;
}

}  // namespace tavlon
