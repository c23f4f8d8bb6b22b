#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/position/position.h"
#include "board/position/position_state.h"
#include "records/record.h"
#include "types/moves.h"
#include "types/square.h"

namespace tavlon {

// Where a variation block starts: the position before the branch, rebuilt from the bare position
// one move earlier and that move (so that the position knows its last move, as a 同 needs), the
// ply, the destination a 同 refers to and the running clock totals (Black's, White's).
struct BranchStart {
  PositionState before_last;
  std::optional<Move> last;
  std::size_t ply = 0;
  std::optional<Square> previous;
  std::array<uint32_t, 2> totals{};

  Position position() const;
};

// A variation still to write: the alternative child and where its block starts.
struct PendingVariation {
  RecordNodeId child;
  BranchStart start;
};

// The variations that branch off a line, pushed onto a stack so that they are written in the
// order the readers rebuild: branch points from the deepest up, each point's alternatives in
// child order, and every block followed at once by the variations inside it. `starts[k]` is
// where an alternative to the line's k-th node starts.
void push_variations(const Record& record, const std::vector<RecordNodeId>& line_nodes,
                     const std::vector<BranchStart>& starts, std::vector<PendingVariation>& stack);

// The nodes of a line from `first` on, following first children; the terminal entry that ends
// it, if any, is not among them but returned apart.
struct WrittenLine {
  std::vector<RecordNodeId> moves;
  std::optional<RecordNodeId> terminal;
};
WrittenLine line_from(const Record& record, RecordNodeId first);

// A node's elapsed time in whole milliseconds, saturated to 32 bits; 0 when absent.
uint32_t elapsed_ms(const NodeAnnotation& annotation);

}  // namespace tavlon
