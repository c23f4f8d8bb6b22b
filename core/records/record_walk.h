#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/position/position.h"
#include "board/position/position_state.h"
#include "records/record.h"
#include "records/record_error.h"
#include "records/replay.h"
#include "types/moves.h"
#include "types/square.h"

namespace tavlon {

// Why a walk refused a node's move: it fails the legality test, or would carry the 16-bit game
// ply past its largest value.
struct RecordWalkError {
  enum class Kind : uint8_t { IllegalMove, PlyOverflow };
  Kind kind;
  RecordNodeId node;
  // The move's number from the start, the first move being 1.
  std::size_t ply;

  // "illegal move at node {} (ply {})" or "game ply overflow at node {} (ply {})".
  std::string message() const;
};

// The refusal of an IllegalMove or PlyOverflow failure as the record editor gives it, for the
// formats whose messages name the editor's error.
RecordError refused_move_error(const RecordWalkError& error);

// A node as the walk reaches it, with the replay up to it.
struct RecordWalkStep {
  RecordNodeId id;
  const RecordNode& node;
  // The position before the node.
  const Position& position;
  // Moves made from the start before the node.
  std::size_t ply;
  // The destination of the move before the node, as a 同 refers to it.
  std::optional<Square> previous;
  // Each side's running clock total (Black's, White's) before the node, in milliseconds: the
  // sum of its times in whole seconds, as KIF and JKF write each time, so that a total written
  // is the sum of the times written and reads back unchanged.
  std::array<uint32_t, 2> totals;
  bool main_line;
};

// Whether the step's node stands beside variations (its parent has other children): a terminal
// there that a format cannot name is written as an interrupted game, so that no variation is read
// back in its place.
inline bool beside_variations(const Record& record, const RecordWalkStep& step) {
  return record.node(step.node.parent).children.size() >= 2;
}

// A node's elapsed time in whole milliseconds, saturated to 32 bits; 0 when absent.
uint32_t elapsed_ms(const std::optional<ElapsedTime>& time);

enum class RecordWalkScope : uint8_t { MainLine, WholeTree };

struct RecordWalkOptions {
  RecordWalkScope scope = RecordWalkScope::WholeTree;
  // Text formats print the game ply and refuse to run it past 16 bits; the training formats do
  // not print it and let it wrap.
  bool refuse_ply_overflow = true;
};

// The replay a walk carries: the position, the moves made, the previous destination and the
// clock totals. The position's state stack is rebuilt short every STATE_STACK_REBUILD_INTERVAL
// moves.
class RecordReplay {
 public:
  // Where a variation starts: the position one move before the branch point and that move, so
  // that the rebuilt position knows its last move; the rest of the replay as it stood there.
  struct Branch {
    RecordNodeId parent;
    std::size_t next_child;
    PositionState before_last;
    std::optional<Move> last;
    std::size_t ply;
    std::optional<Square> previous;
    std::array<uint32_t, 2> totals;
  };

  explicit RecordReplay(Position&& start) : position_(std::move(start)) {}

  const Position& position() const { return position_; }
  RecordWalkStep step(RecordNodeId id, const RecordNode& node, bool main_line) const {
    return {id, node, position_, ply_, previous_, totals_, main_line};
  }

  // The node's move widened for making, when the legality test (and the ply bound, when asked
  // for) accepts it. Inline: the walk asks it once per move.
  std::expected<Move32, RecordWalkError> check(RecordNodeId id, Move move, bool refuse_ply_overflow) const {
    auto widened = check_record_move(position_, move, refuse_ply_overflow);
    if (widened) [[likely]] return *widened;
    const auto kind = widened.error().kind() == RecordError::Kind::PlyOverflow ? RecordWalkError::Kind::PlyOverflow
                                                                               : RecordWalkError::Kind::IllegalMove;
    return std::unexpected(RecordWalkError{kind, id, ply_ + 1});
  }
  // Makes a checked move of the node; a node with two or more children records its branch
  // first, so that the walk can come back to its other children. Only branch points keep a copy
  // of the position, so the walk holds one per branch on its path rather than one per ply.
  void play(RecordNodeId id, const RecordNode& node, Move32 move, std::vector<Branch>* branches) {
    if (branches != nullptr && node.children.size() >= 2) [[unlikely]] {
      play_branch_point(id, node, move, *branches);
    } else {
      advance(node, move);
    }
  }
  // The root's branch, when the root has two or more children.
  void note_root_branch(const Record& record, std::vector<Branch>& branches) const;
  // Back to a branch point, for its next child.
  void restore(const Branch& branch);

 private:
  // Inline with play: the walk makes every move through them.
  void advance(const RecordNode& node, Move32 move) {
    const Color us = position_.side_to_move();
    position_.do_move(move);
    ++ply_;
    previous_ = move.to();
    if (const std::optional<ElapsedTime> time = node.time()) add_time(us, *time);
    if (++moves_since_rebuild_ == STATE_STACK_REBUILD_INTERVAL) [[unlikely]] rebuild();
  }
  void play_branch_point(RecordNodeId id, const RecordNode& node, Move32 move, std::vector<Branch>& branches);
  // Adds a move's time to its side's total in whole seconds.
  void add_time(Color mover, const ElapsedTime& time);
  void rebuild();

  Position position_;
  std::size_t ply_ = 0;
  std::optional<Square> previous_;
  std::array<uint32_t, 2> totals_{};
  std::size_t moves_since_rebuild_ = 0;
};

// A walk visitor that takes a refused move as the end of its line rather than of the walk.
template <class Visitor>
concept RefusalEndsLine = requires(Visitor& visitor, const RecordWalkStep& step, const RecordWalkError& error) {
  visitor.refused(step, error);
};

// Walks a record from `start` (its start position) and owns the replay: every node is reached
// once with the position before it, in the order the text formats write and read variations
// back: the main line, then for every branch point from the deepest up each later child's line
// in child order, each followed at once by the lines that branch off it (a depth-first walk in
// pre-order). Each move is tested and made here; the visitor only reads.
//
// The visitor gives `Error` and:
//   move(step, Move32) and terminal(step, const SpecialMove&) -> std::expected<void, Error>;
//   begin_variation(step) before the first node of every line but the main line;
//   end_line() after the last node of every line;
// and for a move the test refuses either
//   failed(step, const RecordWalkError&) -> Error, the failure of the walk at that node, or
//   refused(step, const RecordWalkError&), after which the walk leaves the rest of that line
//   (and the lines that branch off it there) and goes on with the next line.
template <class Visitor>
std::expected<void, typename Visitor::Error> walk_record(const Record& record, Position&& start, Visitor& visitor,
                                                         RecordWalkOptions options = {}) {
  const bool whole_tree = options.scope == RecordWalkScope::WholeTree;
  RecordReplay replay(std::move(start));
  std::vector<RecordReplay::Branch> branches;
  const RecordNode& root = record.node(ROOT_RECORD_NODE);
  if (root.children.empty()) return {};
  if (whole_tree) replay.note_root_branch(record, branches);
  RecordNodeId id = root.children.front();
  bool main_line = true;
  for (;;) {
    const RecordNode& node = record.node(id);
    const RecordWalkStep step = replay.step(id, node, main_line);
    RecordNodeId next = NO_RECORD_NODE;
    if (const Move* stored = node.move()) {
      const auto move = replay.check(id, *stored, options.refuse_ply_overflow);
      if (move) {
        if (auto visited = visitor.move(step, *move); !visited) return visited;
        replay.play(id, node, *move, whole_tree ? &branches : nullptr);
        if (!node.children.empty()) next = node.children.front();
      } else if constexpr (RefusalEndsLine<Visitor>) {
        visitor.refused(step, move.error());
      } else {
        return std::unexpected(visitor.failed(step, move.error()));
      }
    } else if (auto visited = visitor.terminal(step, *node.special()); !visited) {
      return visited;
    }
    if (next != NO_RECORD_NODE) {
      id = next;
      continue;
    }
    visitor.end_line();
    if (branches.empty()) return {};
    RecordReplay::Branch& branch = branches.back();
    const ChildList& children = record.node(branch.parent).children;
    id = children[branch.next_child++];
    replay.restore(branch);
    if (branch.next_child == children.size()) branches.pop_back();
    main_line = false;
    visitor.begin_variation(replay.step(id, record.node(id), false));
  }
}

}  // namespace tavlon
