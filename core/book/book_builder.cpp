#include "book/book_builder.h"

#include <format>
#include <vector>

#include "records/replay.h"

namespace tavlon {

namespace {

// One node on the current path of the walk.
struct Frame {
  RecordNodeId node;
  std::size_t next_child = 0;
  std::uint64_t ply = 0;
  // The move made on entering the node, taken back on leaving it.
  bool made_move = false;
};

}  // namespace

std::string BookBuildError::message() const { return std::format("illegal move at node {} (ply {})", node, ply); }

BookResult<void> BookBuilder::extend_from_game_record(const Record& record, std::int16_t default_score,
                                                      std::uint16_t default_depth) {
  auto start = record_start_position(record);
  if (!start) return book_failure(BookError::invalid_data(std::format("invalid init sfen: {:?}", start.error())));
  Position& position = *start;
  // Node ids are dense table indices + 1, so the key of each visited node fits a flat table.
  std::vector<std::uint64_t> node_keys(record.node_count() + 1, 0);
  node_keys[ROOT_RECORD_NODE] = position.key();
  std::vector<Frame> path{Frame{ROOT_RECORD_NODE}};
  while (!path.empty()) {
    Frame& top = path.back();
    const RecordNode& node = record.node(top.node);
    if (top.next_child == node.children.size()) {
      if (top.made_move) (void)position.undo_move();
      path.pop_back();
      continue;
    }
    const RecordNodeId child_id = node.children[top.next_child++];
    const RecordNode& child = record.node(child_id);
    const Move* move = child.move();
    if (move == nullptr) continue;  // a terminal entry adds nothing and has no children
    const std::uint64_t ply = top.ply + 1;
    if (!is_legal_record_move(position, *move)) {
      return book_failure(BookError::invalid_data(
          std::format("traversal failed: {}", BookBuildError{node_index(child_id), ply}.message())));
    }
    const std::uint64_t parent_key = node_keys[top.node];
    position.do_move(position.move32_from_move(*move));
    node_keys[child_id] = position.key();
    const std::optional<EngineInfo>& info = child.annotation.engine_info;
    const std::int16_t score = info && info->eval ? info->eval->value : default_score;
    const std::uint16_t depth = info && info->depth ? *info->depth : default_depth;
    book_.insert_move(BookKey{parent_key}, BookMove{*move, score, depth});
    path.push_back(Frame{child_id, 0, ply, true});
  }
  return {};
}

StaticBook BookBuilder::build_static() {
  BookMap map = book_.take();
  for (auto& [key, moves] : map) sort_book_moves(moves);
  return StaticBook::from_memory_book(map);
}

}  // namespace tavlon
