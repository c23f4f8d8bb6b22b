#include "classes/records/record.h"

#include <format>
#include <optional>
#include <string>
#include <vector>

namespace tavlon::py {
namespace {

std::vector<std::uint64_t> python_ids(const std::vector<RecordNodeId>& ids) {
  std::vector<std::uint64_t> result;
  result.reserve(ids.size());
  for (const RecordNodeId id : ids) result.push_back(python_node_id(id));
  return result;
}

std::uint64_t root_node_id(const Record&) { return python_node_id(ROOT_RECORD_NODE); }

std::vector<std::uint64_t> main_line_ids(const Record& record) { return python_ids(record.main_line_ids()); }

Result<std::vector<std::uint64_t>> children(const Record& record, std::uint64_t node_id) {
  return check_node_id(record, node_id).transform([&](RecordNodeId id) { return python_ids(record.node(id).children); });
}

Result<std::optional<std::uint64_t>> node_parent(const Record& record, std::uint64_t node_id) {
  return check_node_id(record, node_id).transform([&](RecordNodeId id) -> std::optional<std::uint64_t> {
    const RecordNodeId parent = record.node(id).parent;
    if (parent == NO_RECORD_NODE) return std::nullopt;
    return python_node_id(parent);
  });
}

std::string repr(const Record& record) {
  return std::format("Record(init_position_sfen='{}', moves={}, result={})", init_position_sfen_or_start(record),
                     record.move_count(), member_name(record.result()));
}

}  // namespace

void add_record_tree_members(ClassDef<Record>& record) {
  record.method<"root_node_id($self)", &root_node_id>()
      .method<"main_line_ids($self)", &main_line_ids>()
      .method<"children($self, node_id)", &children>()
      .method<"node_parent($self, node_id)", &node_parent>()
      .repr<&repr>();
}

}  // namespace tavlon::py
