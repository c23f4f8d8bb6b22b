#pragma once

#include "binding/class_table.h"
#include "records/record.h"

#include <optional>
#include <variant>

namespace tavlon::py {

// What a record node holds, as Python sees it: the move or the terminal entry with the node's
// annotation.
struct NodeEntry {
  std::variant<AnnotatedMove, AnnotatedSpecial> entry;
};

template <>
struct PyClass<NodeEntry> {
  static constexpr const char* name = "RecordEntry";
  static ClassRecord& record();
};

// The entry of a node with its annotation copied; nothing for the root, which has no entry.
std::optional<NodeEntry> node_entry(const RecordNode& node);

}  // namespace tavlon::py
