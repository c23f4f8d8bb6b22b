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

// A row's score: the record's value, or row_eval's for the side to move.
enum class PsvScore : uint8_t { Recorded, SideToMove };

// One row for each selected move node, from the position before it.
class PsvRowVisitor {
 public:
  using Error = std::string;

  PsvRowVisitor(bool include_main, bool include_variations, uint8_t result, PsvScore score)
      : include_main_(include_main), include_variations_(include_variations), result_(result), score_(score) {}

  std::expected<void, std::string> move(const RecordWalkStep& step, Move32) {
    if (!selected(step)) return {};
    if (auto missing = missing_eval(step)) return std::unexpected(std::move(*missing));
    const auto packed = to_packed_sfen(step.position);
    if (!packed) return std::unexpected(format_text("to_psv: {}", packed.error()));
    const int16_t recorded = step.node.engine_info()->eval->value;
    const int16_t score = score_ == PsvScore::Recorded ? recorded : row_eval(recorded, step.position.side_to_move());
    rows_.push_back({*packed, score, step.node.move()->raw(), step.position.game_ply(), result_});
    return {};
  }
  std::expected<void, std::string> terminal(const RecordWalkStep&, const SpecialMove&) { return {}; }
  void begin_variation(const RecordWalkStep&) {}
  void end_line() {}
  std::string failed(const RecordWalkStep& step, const RecordWalkError&) {
    // A selected node without an evaluation is reported before its move is tested.
    if (selected(step)) {
      if (auto missing = missing_eval(step)) return std::move(*missing);
    }
    return node_text("illegal move", step.id, *step.node.move());
  }

  std::vector<PsvRow> take_rows() { return std::move(rows_); }

 private:
  bool selected(const RecordWalkStep& step) const { return step.main_line ? include_main_ : include_variations_; }
  static std::optional<std::string> missing_eval(const RecordWalkStep& step) {
    const std::optional<EngineInfo>& info = step.node.engine_info();
    if (info && info->eval) return std::nullopt;
    return node_text("missing eval", step.id, *step.node.move());
  }

  bool include_main_;
  bool include_variations_;
  uint8_t result_;
  PsvScore score_;
  std::vector<PsvRow> rows_;
};

std::expected<std::vector<PsvRow>, std::string> collect(const Record& record, bool include_main,
                                                        bool include_variations, PsvScore score) {
  if (!include_main && !include_variations) return std::vector<PsvRow>{};
  PsvRowVisitor visitor(include_main, include_variations, static_cast<uint8_t>(value_of(record.result())), score);
  // The game ply is not printed here, so a long line may run it past 16 bits.
  const RecordWalkOptions options{RecordWalkScope::WholeTree, false};
  if (auto walked = walk_record(record, record_start_position(record), visitor, options); !walked) {
    return std::unexpected(std::move(walked.error()));
  }
  return visitor.take_rows();
}

}  // namespace

std::expected<std::vector<PsvRow>, std::string> collect_psv_records(const Record& record, bool include_main,
                                                                    bool include_variations) {
  return collect(record, include_main, include_variations, PsvScore::Recorded);
}

std::expected<std::vector<PsvRow>, std::string> collect_psv_rows(const Record& record) {
  return collect(record, true, false, PsvScore::SideToMove);
}

}  // namespace tavlon
