#include "records/formats/kif/kif_writer.h"

#include <utility>
#include <vector>

#include "records/formats/kif/ki2_move.h"
#include "records/formats/kif/kif_reader.h"
#include "records/formats/kif/kif_terminal.h"
#include "records/formats/kif/kif_text.h"
#include "records/formats/kif/text_record_writer.h"
#include "records/formats/terminal_table.h"
#include "types/saturating.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

constexpr std::string_view MOVE_TABLE_HEADER = "手数----指手---------消費時間--";

// What the KIF reader makes of an Unknown kind's name written as a terminal line; nothing when
// it reads back as something else (a move, another word, a time line, a shorter word).
std::optional<SpecialMove> unknown_word_read_back(const SpecialMove& special) {
  if (special.kind.tag != SpecialKind::Unknown) return std::nullopt;
  const std::string text = format_text("{}\n{}\n", MOVE_TABLE_HEADER,
                                       kif_move_line(1, pad_display_width(special.kind.name), 0, 0, false));
  const auto record = record_from_kif(text);
  if (!record) return std::nullopt;
  const SpecialMove* read = record->node(record->main_line_last()).special();
  if (read == nullptr) return std::nullopt;
  return unknown_name_read_back(*read, special.kind.name);
}

// Writes each line of the walk into the move table: a move line with its time, running total
// and variation mark, its evaluation and comment; a terminal line, its comment and the result
// line; a "変化" block header before every variation.
class KifLineVisitor {
 public:
  using Error = KifError;

  KifLineVisitor(const Record& record, std::vector<std::string>& lines) : record_(record), lines_(lines) {}

  std::expected<void, KifError> move(const RecordWalkStep& step, Move32 move) {
    const uint32_t ms = elapsed_ms(step.node.time());
    const uint32_t total = saturating_add(step.totals[step.position.side_to_move()], ms);
    lines_.push_back(kif_move_line(step.ply + 1, kif_move_text(step.position, move, step.previous), ms, total,
                                   step.node.children.size() >= 2));
    if (const auto& info = step.node.engine_info(); info && info->eval) {
      lines_.push_back(format_text("**評価値={}", info->eval->value));
    }
    if (const auto& comment = step.node.comment()) write_kif_comment(lines_, *comment);
    return {};
  }

  // The result line after the terminal line names what the word reads back as (for a try, with
  // the winner the word alone leaves to it), so that the text read and written again is the same.
  std::expected<void, KifError> terminal(const RecordWalkStep& step, const SpecialMove& stored) {
    const Color us = step.position.side_to_move();
    const std::optional<TerminalName> word =
        kif_terminal_word_for(stored, us, unknown_word_read_back(stored), beside_variations(record_, step));
    if (!word) return {};
    const uint32_t ms = elapsed_ms(step.node.time());
    lines_.push_back(kif_move_line(step.ply + 1, pad_display_width(word->text), ms,
                                   saturating_add(step.totals[us], ms), false));
    if (const auto& comment = step.node.comment()) write_kif_comment(lines_, *comment);
    const std::optional<SpecialMove> unknown_line =
        word->read_back.kind.tag == SpecialKind::Unknown ? std::optional(word->read_back) : std::nullopt;
    if (auto line = kif_result_line_for(word->read_back, us, step.ply, unknown_line, false)) {
      lines_.push_back(std::move(*line));
    }
    return {};
  }

  void begin_variation(const RecordWalkStep& step) { begin_variation_block(lines_, step); }
  void end_line() {}
  KifError failed(const RecordWalkStep& step, const RecordWalkError& error) {
    return text_record_walk_error<KifError>(step, error);
  }

 private:
  const Record& record_;
  std::vector<std::string>& lines_;
};

}  // namespace

std::string pad_display_width(std::string_view text) {
  std::string padded(text);
  const std::size_t width = display_width(text);
  if (width < 12) padded.append(12 - width, ' ');
  return padded;
}

std::string kif_move_text(const Position& position, Move32 move, std::optional<Square> previous) {
  std::string text = previous == move.to() ? std::string("同") + std::string(IDEOGRAPHIC_SPACE) : ki2_square(move.to());
  if (move.is_drop()) {
    text += KI2_PIECE_NAMES[move.dropped_piece()];
    text += "打";
  } else {
    const PieceType moving = type_of(position.piece_on(move.from()));
    text += KI2_PIECE_NAMES[moving];
    if (move.is_promotion()) text += "成";
    text += format_text("({}{})", file_of(move.from()) + 1, rank_of(move.from()) + 1);
  }
  return pad_display_width(text);
}

std::string kif_move_line(uint64_t ply, std::string_view text, uint32_t ms, uint32_t total_ms, bool has_variations) {
  return format_text("{:4} {} ({:2}:{:02}/{:02}:{:02}:{:02}){}", ply, text, ms / 60000, ms / 1000 % 60,
                     total_ms / 3600000, total_ms / 1000 % 3600 / 60, total_ms / 1000 % 60, has_variations ? "+" : "");
}

std::expected<std::string, KifError> record_to_kif(const Record& record) {
  return write_text_record<KifError, KifLineVisitor>(record, {std::string(MOVE_TABLE_HEADER)});
}

}  // namespace tavlon
