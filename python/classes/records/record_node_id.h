#pragma once

#include "binding/class_def.h"
#include "records/record.h"

namespace tavlon::py {

// A node id as an object: the internal id (0-based id + 1).
struct RecordNodeIdValue {
  RecordNodeId id;
};

template <>
struct PyClass<RecordNodeIdValue> {
  static constexpr const char* name = "RecordNodeId";
  static ClassRecord& record();
};

}  // namespace tavlon::py
