#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <format>
#include <optional>
#include <string>
#include <vector>

#include "board/position/position.h"
#include "board/position/position_state.h"
#include "records/formats/kif/handicap_names.h"
#include "records/formats/kif/kif_board.h"
#include "records/formats/kif/kif_header.h"
#include "records/formats/kif/kif_text.h"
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

// A node of a written line that has alternatives (later siblings), and where they start.
struct BranchPoint {
  RecordNodeId node;
  BranchStart start;
};

// The branch points a line writer records: only first children with later siblings, so that a
// line keeps a start for each of its branches rather than for each of its plies.
inline void note_branch_point(const Record& record, RecordNodeId id, const BranchStart& start,
                              std::vector<BranchPoint>& points) {
  const RecordNode& parent = record.node(record.node(id).parent);
  if (parent.children.size() >= 2 && parent.children.front() == id) points.push_back({id, start});
}

// The variations that branch off a line (its branch points in line order), pushed onto a stack
// so that they are written in the order the readers rebuild: branch points from the deepest up,
// each point's alternatives in child order, and every block followed at once by the variations
// inside it.
void push_variations(const Record& record, const std::vector<BranchPoint>& points, std::vector<PendingVariation>& stack);

// The nodes of a line from `first` on, following first children; the terminal entry that ends
// it, if any, is not among them but returned apart.
struct WrittenLine {
  std::vector<RecordNodeId> moves;
  std::optional<RecordNodeId> terminal;
};
WrittenLine line_from(const Record& record, RecordNodeId first);

// A node's elapsed time in whole milliseconds, saturated to 32 bits; 0 when absent.
uint32_t elapsed_ms(const NodeAnnotation& annotation);

// Writes a record the way both formats do: the header, a 手合割 line or a diagram, the lines
// `before_moves` (the KIF move-table header), the root comment, the main line, then every
// variation. `write_line(lines, line, start, main_line, points)` writes one line of moves and notes its
// branch points.
template <class Error, class WriteLine>
std::expected<std::string, Error> write_text_record(const Record& record, std::vector<std::string> before_moves,
                                                    WriteLine write_line) {
  const std::string_view sfen = record.init_position_sfen() ? std::string_view(*record.init_position_sfen())
                                                            : handicap_sfen_from_name("平手").value();
  auto start = Position::from_sfen(sfen);
  if (!start) return std::unexpected(Error::sfen_error(std::move(start.error())));
  if (const auto problem = kif_header_problem(record.metadata())) return std::unexpected(Error::invalid_line(*problem));

  std::vector<std::string> lines;
  write_kif_header(lines, record.metadata());
  if (const auto name = handicap_name_from_sfen(sfen)) {
    lines.push_back(std::format("手合割：{}", *name));
  } else {
    for (std::string& line : write_kif_board(*start)) lines.push_back(std::move(line));
  }
  for (std::string& line : before_moves) lines.push_back(std::move(line));
  const RecordNode& root = record.node(ROOT_RECORD_NODE);
  if (root.annotation.comment) write_kif_comment(lines, *root.annotation.comment);

  std::vector<PendingVariation> pending;
  const auto write = [&](RecordNodeId first, const BranchStart& from, bool main_line) -> std::expected<void, Error> {
    const WrittenLine line = line_from(record, first);
    std::vector<BranchPoint> points;
    if (auto written = write_line(lines, line, from, main_line, points); !written) return written;
    push_variations(record, points, pending);
    return {};
  };
  if (!root.children.empty()) {
    const BranchStart origin{start->to_position_state(), std::nullopt, 0, std::nullopt, {}};
    if (auto written = write(root.children.front(), origin, true); !written) return std::unexpected(written.error());
  }
  while (!pending.empty()) {
    const PendingVariation variation = std::move(pending.back());
    pending.pop_back();
    lines.emplace_back();
    lines.push_back(std::format("変化：{}手", variation.start.ply + 1));
    if (auto written = write(variation.child, variation.start, false); !written) return std::unexpected(written.error());
  }

  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace tavlon
