#include "records/formats/kif/kif_writer.h"

#include <format>
#include <limits>
#include <utility>
#include <vector>

#include "records/formats/kif/ki2_move.h"
#include "records/formats/kif/kif_terminal.h"
#include "records/formats/kif/kif_text.h"
#include "records/formats/kif/text_record_writer.h"
#include "records/replay.h"

namespace tavlon {

namespace {

constexpr std::string_view MOVE_TABLE_HEADER = "手数----指手---------消費時間--";

uint32_t saturating_add(uint32_t a, uint32_t b) {
  return b > std::numeric_limits<uint32_t>::max() - a ? std::numeric_limits<uint32_t>::max() : a + b;
}

// Writes a line of moves from a start, each tested and played; the terminal line and result
// line when the line ends in one. Notes the line's branch points with where their
// alternatives start. IllegalMove for the main line (index), InvalidMove for a variation.
class LineWriter {
 public:
  LineWriter(const Record& record, std::vector<std::string>& lines) : record_(record), lines_(lines) {}

  std::expected<void, KifError> write(const WrittenLine& line, const BranchStart& start, bool main_line,
                                      std::vector<BranchPoint>& points) {
    Position position = start.position();
    uint64_t counter = 0;
    std::optional<Square> previous = start.previous;
    std::array<uint32_t, 2> totals = start.totals;
    std::size_t ply = start.ply;
    BranchStart here = start;
    for (const RecordNodeId id : line.moves) {
      const RecordNode& node = record_.node(id);
      const Move move = *node.move();
      const auto widened = check_record_move(position, move);
      if (!widened) {
        if (main_line) return std::unexpected(KifError::illegal_move(ply - start.ply));
        return std::unexpected(KifError::invalid_move(std::format("illegal variation move at ply {}", ply + 1)));
      }
      note_branch_point(record_, id, here, points);
      const Color us = position.side_to_move();
      const uint32_t ms = elapsed_ms(node.annotation);
      totals[us] = saturating_add(totals[us], ms);
      lines_.push_back(kif_move_line(ply + 1, kif_move_text(position, *widened, previous), ms, totals[us],
                                     node.children.size() >= 2));
      if (const auto& info = node.annotation.engine_info; info && info->eval) {
        lines_.push_back(std::format("**評価値={}", info->eval->value));
      }
      if (node.annotation.comment) write_kif_comment(lines_, *node.annotation.comment);
      const PositionState before = position.to_position_state();
      position.do_move(*widened);
      if (auto compacted = compact_replay_state(position, counter); !compacted) {
        return std::unexpected(KifError::sfen_error(std::move(compacted.error())));
      }
      previous = widened->to();
      ++ply;
      here = {before, move, ply, previous, totals};
    }
    if (line.terminal) {
      note_branch_point(record_, *line.terminal, here, points);
      const RecordNode& node = record_.node(*line.terminal);
      const SpecialMove& special = *node.special();
      const Color us = position.side_to_move();
      const uint32_t ms = elapsed_ms(node.annotation);
      lines_.push_back(kif_move_line(ply + 1, pad_display_width(kif_terminal_word_of(special.kind)), ms,
                                     saturating_add(totals[us], ms), false));
      lines_.push_back(kif_result_line(special, us, ply));
    }
    return {};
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
    text += std::format("({}{})", file_of(move.from()) + 1, rank_of(move.from()) + 1);
  }
  return pad_display_width(text);
}

std::string kif_move_line(uint64_t ply, std::string_view text, uint32_t ms, uint32_t total_ms, bool has_variations) {
  return std::format("{:4} {} ({:2}:{:02}/{:02}:{:02}:{:02}){}", ply, text, ms / 60000, ms / 1000 % 60,
                     total_ms / 3600000, total_ms / 1000 % 3600 / 60, total_ms / 1000 % 60, has_variations ? "+" : "");
}

std::expected<std::string, KifError> record_to_kif(const Record& record) {
  return write_text_record<KifError>(record, {std::string(MOVE_TABLE_HEADER)},
                                   [&](std::vector<std::string>& lines, const WrittenLine& line, const BranchStart& start,
                                       bool main_line, std::vector<BranchPoint>& points) {
                                     return LineWriter(record, lines).write(line, start, main_line, points);
                                   });
}

}  // namespace tavlon
