#include "records/formats/kif/ki2_writer.h"

#include <format>
#include <utility>
#include <vector>

#include "records/formats/kif/ki2_move.h"
#include "records/formats/kif/kif_terminal.h"
#include "records/formats/kif/kif_text.h"
#include "records/formats/kif/text_record_writer.h"
#include "records/replay.h"
#include "text/unicode.h"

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

class LineWriter {
 public:
  LineWriter(const Record& record, std::vector<std::string>& lines) : record_(record), lines_(lines) {}

  std::expected<void, Ki2Error> write(const WrittenLine& line, const BranchStart& start, bool main_line,
                                      std::vector<BranchPoint>& points) {
    Position position = start.position();
    uint64_t counter = 0;
    std::size_t ply = start.ply;
    BranchStart here = start;
    MoveLines move_lines(lines_);
    for (const RecordNodeId id : line.moves) {
      const RecordNode& node = record_.node(id);
      const Move move = *node.move();
      const auto widened = check_record_move(position, move);
      const auto text = widened ? move_to_ki2(position, *widened) : std::nullopt;
      if (!text) {
        if (main_line) return std::unexpected(Ki2Error::illegal_move(ply - start.ply));
        return std::unexpected(Ki2Error::invalid_move(std::format("illegal variation move at ply {}", ply + 1)));
      }
      note_branch_point(record_, id, here, points);
      move_lines.add(*text);
      const auto& info = node.annotation.engine_info;
      if ((info && info->eval) || node.annotation.comment) {
        move_lines.flush();
        if (info && info->eval) lines_.push_back(std::format("**評価値={}", info->eval->value));
        if (node.annotation.comment) write_kif_comment(lines_, *node.annotation.comment);
      }
      const PositionState before = position.to_position_state();
      position.do_move(*widened);
      if (auto compacted = compact_replay_state(position, counter); !compacted) {
        return std::unexpected(Ki2Error::sfen_error(std::move(compacted.error())));
      }
      ++ply;
      here = {before, move, ply, widened->to(), {}};
    }
    move_lines.flush();
    if (line.terminal) {
      note_branch_point(record_, *line.terminal, here, points);
      // The main line's result line stands apart; a variation's closes its block.
      if (main_line) lines_.emplace_back();
      lines_.push_back(kif_result_line(*record_.node(*line.terminal).special(), position.side_to_move(), ply));
    }
    return {};
  }

 private:
  const Record& record_;
  std::vector<std::string>& lines_;
};

}  // namespace

std::expected<std::string, Ki2Error> record_to_ki2(const Record& record) {
  return write_text_record<Ki2Error>(record, {},
                                   [&](std::vector<std::string>& lines, const WrittenLine& line, const BranchStart& start,
                                       bool main_line, std::vector<BranchPoint>& points) {
                                     return LineWriter(record, lines).write(line, start, main_line, points);
                                   });
}

}  // namespace tavlon
