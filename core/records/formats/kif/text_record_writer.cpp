#include "records/formats/kif/text_record_writer.h"

#include <limits>

namespace tavlon {

Position BranchStart::position() const {
  Position position = Position::from_position_state(before_last);
  if (last) position.do_move(position.move32_from_move(*last));
  return position;
}

void push_variations(const Record& record, const std::vector<BranchPoint>& points, std::vector<PendingVariation>& stack) {
  // Pushed shallowest first and last child first, so that the deepest branch's first
  // alternative is popped first.
  for (const BranchPoint& point : points) {
    const RecordNode& parent = record.node(record.node(point.node).parent);
    for (std::size_t c = parent.children.size(); c-- > 1;) stack.push_back({parent.children[c], point.start});
  }
}

WrittenLine line_from(const Record& record, RecordNodeId first) {
  WrittenLine line;
  for (RecordNodeId id = first; id != NO_RECORD_NODE;) {
    const RecordNode& node = record.node(id);
    if (node.special()) {
      line.terminal = id;
      break;
    }
    line.moves.push_back(id);
    id = node.children.empty() ? NO_RECORD_NODE : node.children.front();
  }
  return line;
}

uint32_t elapsed_ms(const NodeAnnotation& annotation) {
  if (!annotation.time) return 0;
  const std::optional<uint64_t> ms = annotation.time->milliseconds();
  constexpr uint64_t MAX = std::numeric_limits<uint32_t>::max();
  return ms ? static_cast<uint32_t>(std::min(*ms, MAX)) : static_cast<uint32_t>(MAX);
}

}  // namespace tavlon
