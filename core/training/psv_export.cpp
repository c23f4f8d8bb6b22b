#include "training/psv_export.h"

#include <format>

#include "board/codecs/packed_sfen.h"
#include "records/replay.h"
#include "training/legal_move.h"

namespace tavlon {
namespace {

struct Frame {
  RecordNodeId node;
  std::size_t next_child;
  bool on_main_line;
};

std::string node_text(const char* what, RecordNodeId id, Move move) {
  return std::format("to_psv: {} at node_id={} (move={})", what, node_index(id), move.to_usi());
}

}  // namespace

std::expected<std::vector<PsvRow>, std::string> collect_psv_records(const Record& record, bool include_main,
                                                                    bool include_variations) {
  auto position = record_start_position(record);
  if (!position) return std::unexpected(to_string(position.error()));
  std::vector<PsvRow> rows;
  if (!include_main && !include_variations) return rows;
  const auto result = static_cast<uint8_t>(value_of(record.result()));

  // An explicit stack keeps deep lines off the call stack; each frame above the root made the
  // move of its node, taken back when the frame is done.
  std::vector<Frame> stack{{ROOT_RECORD_NODE, 0, true}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const RecordNode& node = record.node(frame.node);
    if (frame.next_child == node.children.size()) {
      if (frame.node != ROOT_RECORD_NODE) (void)position->undo_move();
      stack.pop_back();
      continue;
    }
    const std::size_t k = frame.next_child++;
    const RecordNodeId child_id = node.children[k];
    const bool child_on_main_line = frame.on_main_line && k == 0;
    const RecordNode& child = record.node(child_id);
    const Move* move = child.move();
    if (move == nullptr) continue;
    if (child_on_main_line ? include_main : include_variations) {
      const std::optional<EngineInfo>& info = child.annotation.engine_info;
      if (!info || !info->eval) return std::unexpected(node_text("missing eval", child_id, *move));
      const auto packed = to_packed_sfen(*position);
      if (!packed) return std::unexpected(std::format("to_psv: {}", packed.error()));
      rows.push_back({*packed, info->eval->value, move->raw(), position->game_ply(), result});
    }
    const std::optional<Move32> legal = legal_move32(*position, *move);
    if (!legal) return std::unexpected(node_text("illegal move", child_id, *move));
    position->do_move(*legal);
    stack.push_back({child_id, 0, child_on_main_line});
  }
  return rows;
}

}  // namespace tavlon
