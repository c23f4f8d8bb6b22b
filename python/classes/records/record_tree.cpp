/*
 * Exposes the Record constructor and the record's node tree to Python. Nodes are named by integer
 * ids: python_node_id converts an id on the way out, and check_node_id tests and converts one on
 * the way in, before any node is looked up. A bad id is therefore an error, while a valid node
 * that lacks the thing asked for gives None. The methods that change the tree turn a RecordError
 * into a ValueError through record_failure.
 */
#include "classes/records/record.h"

#include "classes/records/record_entry.h"
#include "classes/records/record_metadata.h"
#include "classes/records/special_move_entry.h"
#include "types/text_form.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavlon::py {
namespace {

std::unexpected<Error> record_failure(const RecordError& error) { return fail(PyExc_ValueError, to_string(error)); }

// The start parsed from the SFEN text, the moves below the root as given (not tested), then the
// terminal; ValueError with the record error's message when the text is empty or does not parse.
Result<Record> make_record(std::string init_position_sfen, std::optional<MoveEntries> moves,
                           const RecordMetadata* metadata, const AnnotatedSpecial* terminal,
                           std::optional<std::string> initial_comment) {
  // The start is parsed before anything is built, so a bad SFEN ends the call with no record made.
  auto start = parse_record_start(init_position_sfen);
  if (!start) return record_failure(start.error());
  // Omitted moves and an empty list have the same effect: a record with only its start and, if
  // given, a terminal.
  std::vector<AnnotatedMove> entries = moves ? std::move(moves->entries) : std::vector<AnnotatedMove>{};
  Record record = Record::from_main_line(std::move(*start), std::move(entries),
                                         terminal != nullptr ? std::optional(*terminal) : std::nullopt);
  // Without a metadata argument the record keeps whatever from_main_line gave it.
  if (metadata != nullptr) record.metadata() = *metadata;
  record.set_initial_comment(std::move(initial_comment));
  return record;
}

// Differs from the constructor in two ways: moves are required, and terminal comes before
// metadata. Positional arguments therefore cannot be carried over from one to the other; both end
// in make_record.
Result<Record> from_main_line(std::string init_position_sfen, MoveEntries moves, const AnnotatedSpecial* terminal,
                              const RecordMetadata* metadata, std::optional<std::string> initial_comment) {
  return make_record(std::move(init_position_sfen), std::move(moves), metadata, terminal, std::move(initial_comment));
}

// Copies the ids into a new list, so the result does not depend on the record's storage once it is
// returned.
std::vector<std::uint64_t> python_ids(std::span<const RecordNodeId> ids) {
  std::vector<std::uint64_t> result;
  result.reserve(ids.size());
  for (const RecordNodeId id : ids) result.push_back(python_node_id(id));
  return result;
}

std::uint64_t root_node_id(const Record&) { return python_node_id(ROOT_RECORD_NODE); }

std::vector<std::uint64_t> main_line_ids(const Record& record) { return python_ids(record.main_line_ids()); }

Result<std::vector<std::uint64_t>> children(const Record& record, std::uint64_t node_id) {
  // transform runs the lambda only for an id that passed the check, so node() is not called with a
  // foreign one. The other node lookups follow the same pattern.
  return check_node_id(record, node_id).transform(
      [&](RecordNodeId id) { const ChildList& ids = record.node(id).children;
        // The span only views the node's child list; python_ids copies from it before the lambda
        // ends.
        return python_ids({ids.begin(), ids.size()}); });
}

Result<std::optional<std::uint64_t>> node_parent(const Record& record, std::uint64_t node_id) {
  return check_node_id(record, node_id).transform([&](RecordNodeId id) -> std::optional<std::uint64_t> {
    const RecordNodeId parent = record.node(id).parent;
    // A node without a parent is marked by a sentinel id, which must not leak to Python as if it
    // were a real node, so it becomes None.
    if (parent == NO_RECORD_NODE) return std::nullopt;
    return python_node_id(parent);
  });
}

Result<std::optional<NodeEntry>> entry_of(const Record& record, std::uint64_t node_id) {
  return check_node_id(record, node_id).transform([&](RecordNodeId id) { return node_entry(record.node(id)); });
}

// Returns the move with its annotation, or None for a node that holds no move. Callers can use
// this together with node_terminal to tell the kinds of node apart.
Result<std::optional<AnnotatedMove>> node_move(const Record& record, std::uint64_t node_id) {
  return check_node_id(record, node_id).transform([&](RecordNodeId id) -> std::optional<AnnotatedMove> {
    const RecordNode& node = record.node(id);
    if (const Move* move = node.move()) return AnnotatedMove{*move, node.annotation()};
    return std::nullopt;
  });
}

Result<std::optional<AnnotatedSpecial>> node_terminal(const Record& record, std::uint64_t node_id) {
  return check_node_id(record, node_id).transform([&](RecordNodeId id) -> std::optional<AnnotatedSpecial> {
    const RecordNode& node = record.node(id);
    // The special move and the annotation are copied into the entry, so editing the entry in
    // Python does not alter the node.
    if (const SpecialMove* special = node.special()) return AnnotatedSpecial{*special, node.annotation()};
    return std::nullopt;
  });
}

// Below the main line's last node every appended move is a first child, so the chain continues
// the main line; under a terminal the first append fails and nothing is added.
Result<std::vector<std::uint64_t>> extend_main_line(Record& record, MoveEntries moves) {
  // The attachment point is looked up once, at the call, and the moves then hang below it as one
  // chain. The editor's legality test used by from_usi_main_line is not run by this function.
  auto ids = record.append_move_chain(record.main_line_last(), std::move(moves.entries));
  if (!ids) return record_failure(ids.error());
  return python_ids(*ids);
}

// Does the same work as assigning the main_terminal property, but returns the terminal's node id.
// It takes a reference, so it has no branch for a missing terminal.
Result<std::uint64_t> set_main_terminal(Record& record, const AnnotatedSpecial& terminal) {
  auto id = record.set_main_terminal(terminal.special, terminal.annotation);
  if (!id) return record_failure(id.error());
  return python_node_id(*id);
}

// Shows the number of moves, not the moves themselves, which keeps the text short for long games:
// three moves print as moves=3.
std::string repr(const Record& record) {
  return format_text("Record(init_position_sfen='{}', moves={}, result={})", init_position_sfen_or_start(record),
                     record.move_count(), member_name(record.result()));
}

}  // namespace

void add_record_tree_members(ClassDef<Record>& record) {
  record.constructor<"Record(init_position_sfen, moves=None, metadata=None, terminal=None, initial_comment=None)",
                     &make_record>()
      .classmethod<"from_main_line($cls, init_position_sfen, moves, terminal=None, metadata=None, "
                   "initial_comment=None)",
                   &from_main_line>()
      .method<"root_node_id($self)", &root_node_id>()
      .method<"main_line_ids($self)", &main_line_ids>()
      .method<"children($self, node_id)", &children>()
      .method<"node_parent($self, node_id)", &node_parent>()
      .method<"node_entry($self, node_id)", &entry_of>()
      .method<"node_move($self, node_id)", &node_move>()
      .method<"node_terminal($self, node_id)", &node_terminal>()
      .method<"extend_main_line($self, moves)", &extend_main_line>()
      .method<"set_main_terminal($self, terminal)", &set_main_terminal>()
      .repr<&repr>();
}

}  // namespace tavlon::py
