/*
 * Assembles the Python class Record from its member groups and holds two helpers that those groups
 * share.
 */
#include "classes/records/record.h"

#include <limits>

#include "board/position/handicap_preset.h"

namespace tavlon::py {

// Python's 0 becomes internal id 1. The limit is tested before the cast: 4294967295 plus one would
// wrap to 0 in 32 bits, so 4294967294 is the largest value that reaches the lookup.
Result<RecordNodeId> check_node_id(const Record& record, std::uint64_t node_id) {
  // id = node_id + 1 must fit in 32 bits and name a node that is there.
  if (node_id >= std::numeric_limits<RecordNodeId>::max() ||
      record.find(static_cast<RecordNodeId>(node_id + 1)) == nullptr) {
    return fail(PyExc_IndexError, "node_id out of range");
  }
  return static_cast<RecordNodeId>(node_id + 1);
}

std::string init_position_sfen_or_start(const Record& record) {
  return record.init_position_sfen().value_or(std::string(START_SFEN));
}

ClassRecord& PyClass<Record>::record() {
  // Built once, on the first call; later calls return the same object.
  static ClassRecord record([] {
    ClassDef<Record> definition;
    add_record_tree_members(definition);
    add_record_property_members(definition);
    add_record_editor_members(definition);
    add_record_usi_members(definition);
    add_record_dict_members(definition);
    add_record_training_members(definition);
    add_record_format_members(definition);
    return definition.spec();
  }());
  return record;
}

}  // namespace tavlon::py
