#include "training/hcpe_export.h"

#include "board/codecs/apery_move.h"
#include "board/codecs/huffman_coded_pos.h"
#include "records/record_walk.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

// One row for each main-line move, from the position before it.
class HcpeRowVisitor {
 public:
  using Error = RowRefusal;

  HcpeRowVisitor(std::vector<HcpeRow>& rows, uint8_t outcome) : rows_(rows), outcome_(outcome) {}

  std::expected<void, RowRefusal> move(const RecordWalkStep& step, Move32 move) {
    auto hcp = hcpe_position(step.position);
    if (!hcp) return std::unexpected(RowRefusal{RowSkip::Unencodable, std::move(hcp.error())});
    rows_.push_back({*hcp, hcpe_eval(step.node, step.position.side_to_move()), to_apery(move.move()), outcome_});
    return {};
  }
  std::expected<void, RowRefusal> terminal(const RecordWalkStep&, const SpecialMove&) { return {}; }
  void begin_variation(const RecordWalkStep&) {}
  void end_line() {}
  RowRefusal failed(const RecordWalkStep&, const RecordWalkError& error) {
    return {RowSkip::IllegalMove, error.message()};
  }

 private:
  std::vector<HcpeRow>& rows_;
  uint8_t outcome_;
};

std::expected<std::vector<HcpeRow>, RowRefusal> hcpe_rows(const Record& record) {
  auto outcome = hcpe_outcome(record);
  if (!outcome) return std::unexpected(RowRefusal{RowSkip::NoOutcome, std::move(outcome.error())});
  std::vector<HcpeRow> rows;
  // Every node but the root may be a main-line move: a bound known without walking the line.
  rows.reserve(record.node_count() - 1);
  HcpeRowVisitor visitor(rows, *outcome);
  // The game ply is not in the row, so a long line may run it past 16 bits.
  const RecordWalkOptions options{RecordWalkScope::MainLine, false};
  if (auto walked = walk_record(record, record_start_position(record), visitor, options); !walked) {
    return std::unexpected(std::move(walked.error()));
  }
  return rows;
}

}  // namespace

std::expected<PositionBytes, std::string> hcpe_position(const Position& position) {
  const auto hcp = to_hcp(position);
  if (!hcp) return std::unexpected(format_text("a position the row cannot hold: {}", hcp.error()));
  return *hcp;
}

int16_t hcpe_eval(const std::optional<EngineInfo>& info, Color side_to_move) {
  return info && info->eval ? row_eval(info->eval->value, side_to_move) : 0;
}

int16_t hcpe_eval(const RecordNode& node, Color side_to_move) { return hcpe_eval(node.engine_info(), side_to_move); }

std::optional<uint8_t> hcpe_outcome_code(GameResult result) {
  if (is_black_win(result)) return uint8_t{1};
  if (is_white_win(result)) return uint8_t{2};
  if (is_draw(result)) return uint8_t{0};
  return std::nullopt;
}

std::expected<uint8_t, std::string> hcpe_outcome(const Record& record) {
  const std::optional<uint8_t> outcome = hcpe_outcome_code(record.result());
  if (!outcome) return std::unexpected(format_text("the game has no outcome a row holds: {:?}", record.result()));
  return *outcome;
}

std::expected<std::vector<HcpeRow>, std::string> collect_hcpe_rows(const Record& record) {
  auto rows = hcpe_rows(record);
  if (!rows) return std::unexpected(std::move(rows.error().message));
  return std::move(*rows);
}

std::expected<std::vector<HcpeRow>, RowSkip> hcpe_command_rows(const Record& record) {
  auto rows = hcpe_rows(record);
  if (!rows) return std::unexpected(rows.error().skip);
  if (rows->empty()) return std::unexpected(RowSkip::NoMoves);
  return std::move(*rows);
}

}  // namespace tavlon
