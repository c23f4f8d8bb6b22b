#include "training/psv_export.h"

#include "board/codecs/packed_sfen.h"
#include "records/record_walk.h"
#include "records/replay.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

std::string node_text(const char* what, RecordNodeId id, Move move) {
  return format_text("to_psv: {} at node_id={} (move={})", what, node_index(id), move.to_usi());
}

// Whose rows: Record.to_psv's keep the record's value and refuse every selected move without an
// evaluation; the command's turn each score to the side to move and begin at the main line's first
// evaluated move, since the moves before it (an opening no engine searched) hold no score.
enum class PsvRowsFor : uint8_t { Record, Command };

// One row for each selected move node, from the position before it.
class PsvRowVisitor {
 public:
  using Error = RowRefusal;

  PsvRowVisitor(bool include_main, bool include_variations, uint8_t result, PsvRowsFor rows_for)
      : include_main_(include_main), include_variations_(include_variations), result_(result), for_(rows_for) {}

  std::expected<void, RowRefusal> move(const RecordWalkStep& step, Move32) {
    if (!selected(step) || in_opening(step)) return {};
    if (auto missing = missing_eval(step)) return std::unexpected(std::move(*missing));
    const auto packed = to_packed_sfen(step.position);
    if (!packed) return std::unexpected(RowRefusal{RowSkip::Unencodable, format_text("to_psv: {}", packed.error())});
    const int16_t recorded = step.node.engine_info()->eval->value;
    const int16_t score = for_ == PsvRowsFor::Record ? recorded : row_eval(recorded, step.position.side_to_move());
    rows_.push_back({*packed, score, step.node.move()->raw(), step.position.game_ply(), result_});
    return {};
  }
  std::expected<void, RowRefusal> terminal(const RecordWalkStep&, const SpecialMove&) { return {}; }
  void begin_variation(const RecordWalkStep&) {}
  void end_line() {}
  RowRefusal failed(const RecordWalkStep& step, const RecordWalkError&) {
    // A selected node without an evaluation is reported before its move is tested.
    if (selected(step) && !in_opening(step)) {
      if (auto missing = missing_eval(step)) return std::move(*missing);
    }
    return {RowSkip::IllegalMove, node_text("illegal move", step.id, *step.node.move())};
  }

  std::vector<PsvRow> take_rows() { return std::move(rows_); }

 private:
  bool selected(const RecordWalkStep& step) const { return step.main_line ? include_main_ : include_variations_; }
  static bool evaluated(const RecordWalkStep& step) {
    const std::optional<EngineInfo>& info = step.node.engine_info();
    return info && info->eval;
  }
  // A main-line move of the command's rows before any that is evaluated. The walk takes the main
  // line first, in order.
  bool in_opening(const RecordWalkStep& step) const {
    if (for_ == PsvRowsFor::Record || !step.main_line || !rows_.empty()) return false;
    return !evaluated(step);
  }
  static std::optional<RowRefusal> missing_eval(const RecordWalkStep& step) {
    if (evaluated(step)) return std::nullopt;
    return RowRefusal{RowSkip::Unevaluated, node_text("missing eval", step.id, *step.node.move())};
  }

  bool include_main_;
  bool include_variations_;
  uint8_t result_;
  PsvRowsFor for_;
  std::vector<PsvRow> rows_;
};

std::expected<std::vector<PsvRow>, RowRefusal> collect(const Record& record, bool include_main,
                                                       bool include_variations, PsvRowsFor rows_for) {
  if (!include_main && !include_variations) return std::vector<PsvRow>{};
  PsvRowVisitor visitor(include_main, include_variations, static_cast<uint8_t>(value_of(record.result())), rows_for);
  // The game ply is not printed here, so a long line may run it past 16 bits.
  const RecordWalkOptions options{RecordWalkScope::WholeTree, false};
  if (auto walked = walk_record(record, record_start_position(record), visitor, options); !walked) {
    return std::unexpected(std::move(walked.error()));
  }
  return visitor.take_rows();
}

bool has_moves(const Record& record) {
  const RecordNode& root = record.node(ROOT_RECORD_NODE);
  return !root.children.empty() && record.node(root.children.front()).move() != nullptr;
}

}  // namespace

std::expected<std::vector<PsvRow>, std::string> collect_psv_records(const Record& record, bool include_main,
                                                                    bool include_variations) {
  auto rows = collect(record, include_main, include_variations, PsvRowsFor::Record);
  if (!rows) return std::unexpected(std::move(rows.error().message));
  return std::move(*rows);
}

std::expected<std::vector<PsvRow>, RowSkip> psv_command_rows(const Record& record) {
  auto rows = collect(record, true, false, PsvRowsFor::Command);
  if (!rows) return std::unexpected(rows.error().skip);
  // No rows of a game with moves: none of them is evaluated.
  if (rows->empty()) return std::unexpected(has_moves(record) ? RowSkip::Unevaluated : RowSkip::NoMoves);
  return std::move(*rows);
}

}  // namespace tavlon
