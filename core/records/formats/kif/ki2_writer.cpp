#include "records/formats/kif/ki2_writer.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "records/formats/kif/ki2_move.h"
#include "records/formats/kif/ki2_reader.h"
#include "records/formats/kif/kif_terminal.h"
#include "records/formats/kif/kif_text.h"
#include "records/formats/kif/text_record_writer.h"
#include "records/formats/terminal_table.h"
#include "text/unicode.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

constexpr std::size_t MOVES_PER_LINE = 6;

// Six move texts to a line, each but the last padded to 12 columns counting every character
// as two.
class MoveLines {
 public:
  explicit MoveLines(std::vector<std::string>& lines) : lines_(lines) {}

  void add(const std::string& text) {
    if (count_ > 0) current_.append(padding_, ' ');
    current_ += text;
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += decode_utf8(text, pos).length) ++characters;
    padding_ = characters <= 5 ? 12 - 2 * characters : 0;
    if (++count_ == MOVES_PER_LINE) flush();
  }

  void flush() {
    if (count_ > 0) lines_.push_back(std::exchange(current_, {}));
    count_ = 0;
  }

 private:
  std::vector<std::string>& lines_;
  std::string current_;
  std::size_t count_ = 0;
  std::size_t padding_ = 0;
};

// What the KI2 reader makes of a result line naming an Unknown kind's name; nothing when it reads
// back as something else (another ending, a trimmed name).
std::optional<SpecialMove> unknown_line_read_back(const SpecialMove& special) {
  if (special.kind.tag != SpecialKind::Unknown) return std::nullopt;
  const auto record = record_from_ki2(kif_result_line(0, special.kind.name));
  if (!record) return std::nullopt;
  const SpecialMove* read = record->node(record->main_line_last()).special();
  if (read == nullptr) return std::nullopt;
  return unknown_name_read_back(*read, special.kind.name);
}

// A move no KI2 text names: a main-line move by its index, a variation's by its ply.
Ki2Error unnamed_move_error(const RecordWalkStep& step, Move32 move) {
  const std::string usi = move.move().to_usi();
  if (step.main_line) {
    return Ki2Error::invalid_move(format_text("no relative words single out move {} at index {}", usi, step.ply));
  }
  return Ki2Error::invalid_move(
      format_text("no relative words single out variation move {} at ply {}", usi, step.ply + 1));
}

// Writes each line of the walk: its moves six to a line with evaluation and comment lines, a
// terminal's result line and its comment, a "変化" block header before every variation.
class Ki2LineVisitor {
 public:
  using Error = Ki2Error;

  Ki2LineVisitor(const Record& record, std::vector<std::string>& lines)
      : record_(record), lines_(lines), move_lines_(lines) {}

  std::expected<void, Ki2Error> move(const RecordWalkStep& step, Move32 move) {
    // The walk tested the move: only one that no relative words tell from its like pieces has no
    // text, and any text written in its place would not read back.
    const auto text = move_to_ki2(step.position, move);
    if (!text) return std::unexpected(unnamed_move_error(step, move));
    move_lines_.add(*text);
    const auto& info = step.node.engine_info();
    const auto& comment = step.node.comment();
    // Only lines written break the row of moves: a comment that writes none reads back absent,
    // and the text written again must not change.
    notes_.clear();
    if (info && info->eval) notes_.push_back(format_text("**評価値={}", info->eval->value));
    if (comment) write_kif_comment(notes_, *comment);
    if (!notes_.empty()) {
      move_lines_.flush();
      std::ranges::move(notes_, std::back_inserter(lines_));
    }
    return {};
  }

  std::expected<void, Ki2Error> terminal(const RecordWalkStep& step, const SpecialMove& stored) {
    move_lines_.flush();
    const Color us = step.position.side_to_move();
    std::optional<std::string> line =
        kif_result_line_for(stored, us, step.ply, unknown_line_read_back(stored), beside_variations(record_, step));
    if (!line) return {};
    // The main line's result line stands apart; a variation's closes its block.
    if (step.main_line) lines_.emplace_back();
    lines_.push_back(std::move(*line));
    if (const auto& comment = step.node.comment()) write_kif_comment(lines_, *comment);
    return {};
  }

  void begin_variation(const RecordWalkStep& step) { begin_variation_block(lines_, step); }
  void end_line() { move_lines_.flush(); }
  Ki2Error failed(const RecordWalkStep& step, const RecordWalkError& error) {
    return text_record_walk_error<Ki2Error>(step, error);
  }

 private:
  const Record& record_;
  std::vector<std::string>& lines_;
  MoveLines move_lines_;
  // The evaluation and comment lines of a move, kept to reuse their storage.
  std::vector<std::string> notes_;
};

}  // namespace

std::expected<std::string, Ki2Error> record_to_ki2(const Record& record) {
  return write_text_record<Ki2Error, Ki2LineVisitor>(record, {});
}

}  // namespace tavlon
