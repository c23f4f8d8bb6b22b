/*
 * Builds, reorders and reads a game tree held as a table of nodes that refer to each other by id,
 * an id being the table index plus one. Nodes below the root enter through add_child, which
 * refuses an unknown parent or a terminal one, so a parent's id is smaller than its children's.
 * add_child and move_child_to_front keep main_line_last_ in step with the tree, and
 * set_main_terminal and result rely on it instead of walking.
 */
#include "records/record.h"

#include <algorithm>
#include <limits>
#include <span>
#include <utility>

#include "board/position/parser.h"
#include "types/internal_error.h"

namespace tavlon {

Record Record::from_start(std::optional<PositionState> start) {
  Record record;
  record.start_ = std::move(start);
  // The root takes index 0, so the first node added below it gets id 2. The other methods count on
  // the root being there.
  record.nodes_.emplace_back();
  return record;
}

std::expected<PositionState, RecordError> parse_record_start(std::string_view sfen) {
  if (sfen.empty()) return std::unexpected(RecordError::empty_init_position());
  auto start = parse_sfen(sfen);
  if (!start) return std::unexpected(RecordError::invalid_initial_position(std::move(start.error())));
  return std::move(*start);
}

std::expected<Record, RecordError> Record::create(std::optional<std::string_view> init_position_sfen) {
  // Absent and empty differ: absent gives the standard start, while an empty text goes on to the
  // parser and comes back as an error.
  if (!init_position_sfen) return from_start(std::nullopt);
  return parse_record_start(*init_position_sfen).transform(from_start);
}

Record Record::from_main_line(std::optional<PositionState> start, std::vector<AnnotatedMove> moves,
                              std::optional<AnnotatedSpecial> terminal) {
  Record record = from_start(std::move(start));
  // Below the root and a chain of moves, no node is a terminal the appends could be refused by.
  if (!record.append_move_chain(ROOT_RECORD_NODE, std::move(moves))) internal_error("moves go below the root");
  if (terminal && !record.set_main_terminal(std::move(terminal->special), std::move(terminal->annotation))) {
    internal_error("a terminal goes below the main line's last move");
  }
  return record;
}

std::optional<std::string> Record::init_position_sfen() const {
  if (!start_) return std::nullopt;
  return start_->to_sfen(true);
}

std::expected<const RecordNode*, RecordError> Record::lookup(RecordNodeId id) const {
  const uint64_t index = node_index(id);
  if (id == NO_RECORD_NODE || index >= nodes_.size()) return std::unexpected(RecordError::invalid_node_id(index));
  return &nodes_[index];
}

std::expected<RecordNodeId, RecordError> Record::add_child(RecordNodeId parent, RecordEntry entry,
                                                           NodeAnnotation&& annotation) {
  // A deque's size and index cost some arithmetic each: both are taken once, and the parent's
  // reference stays valid across the append.
  RecordNode* const parent_node = find(parent);
  if (parent_node == nullptr) return std::unexpected(RecordError::invalid_node_id(node_index(parent)));
  if (parent_node->special() != nullptr) return std::unexpected(RecordError::terminal_node(node_index(parent)));
  const std::size_t count = nodes_.size();
  // The new id is count + 1, so a count already at the maximum would leave no id that fits.
  if (count >= std::numeric_limits<RecordNodeId>::max()) internal_error("record node id overflow");
  nodes_.emplace_back(parent, std::move(entry), std::move(annotation), &comments_);
  const auto id = static_cast<RecordNodeId>(count + 1);
  parent_node->children.push_back(id);
  // The main line's last node has no child, so its new child continues the main line.
  if (parent == main_line_last_) main_line_last_ = id;
  return id;
}

std::expected<RecordNodeId, RecordError> Record::set_main_terminal(SpecialMove special, NodeAnnotation annotation) {
  const RecordNodeId last = main_line_last();
  RecordNode& node = this->node(last);
  if (node.special() == nullptr) return add_child(last, std::move(special), std::move(annotation));
  // Replacing in place keeps the node's id, its parent link and main_line_last_ valid. A terminal
  // has no children to lose, since add_child refuses them.
  node.set_entry(std::move(special));
  node.set_annotation(std::move(annotation));
  return last;
}

std::expected<std::vector<RecordNodeId>, RecordError> Record::append_move_chain(RecordNodeId parent,
                                                                                std::vector<AnnotatedMove> moves) {
  std::vector<RecordNodeId> ids;
  ids.reserve(moves.size());
  for (AnnotatedMove& item : moves) {
    // Only the first add can be refused, because each later parent is a move node added one step
    // before.
    auto id = add_child(parent, item.move, std::move(item.annotation));
    if (!id) return std::unexpected(std::move(id.error()));
    ids.push_back(*id);
    parent = *id;
  }
  return ids;
}

void Record::set_initial_comment(std::optional<std::string> comment) {
  RecordNode* root = find(ROOT_RECORD_NODE);
  if (root == nullptr) internal_error("root exists");
  root->set_comment(std::move(comment));
}

std::expected<void, RecordError> Record::move_child_to_front(RecordNodeId parent, RecordNodeId child) {
  const auto found = lookup(parent);
  if (!found) return std::unexpected(found.error());
  // The lookup has ruled out an id of no node, so parent - 1 cannot wrap here.
  const std::span<RecordNodeId> children = nodes_[parent - 1].children.ids();
  const auto it = std::ranges::find(children, child);
  if (it == children.end()) return std::unexpected(RecordError::not_child(node_index(parent), node_index(child)));
  if (it == children.begin()) return {};
  // Rotating just the range up to the child shifts the ones before it by one place: with children
  // 4, 7, 9, 12 and child 9 the order becomes 9, 4, 7, 12.
  std::rotate(children.begin(), it, it + 1);
  // A new first child may change the main line from here down.
  main_line_last_ = walk_main_line();
  return {};
}

// The walk ends because a child's id is larger than its parent's, so no chain of first children
// can loop.
RecordNodeId Record::walk_main_line() const {
  RecordNodeId id = ROOT_RECORD_NODE;
  for (const RecordNode* node = &this->node(id); !node->children.empty(); node = &this->node(id)) {
    id = node->children.front();
  }
  return id;
}

std::vector<RecordNodeId> Record::main_line_ids() const {
  std::vector<RecordNodeId> ids;
  for (const RecordNode* node = &this->node(ROOT_RECORD_NODE); !node->children.empty();) {
    const RecordNodeId id = node->children.front();
    node = &this->node(id);
    // A terminal takes no children, so the one node this test can leave out is the last of the
    // line. The root is passed over by starting from its first child.
    if (node->move() != nullptr) ids.push_back(id);
  }
  return ids;
}

std::size_t Record::move_count() const { return main_line_ids().size(); }

GameResult Record::result() const {
  const SpecialMove* special = node(main_line_last()).special();
  return special != nullptr ? special->result : GameResult::Invalid;
}

}  // namespace tavlon
