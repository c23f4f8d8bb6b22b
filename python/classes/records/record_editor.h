#pragma once

#include "binding/class_def.h"
#include "records/record_editor.h"

#include <optional>

namespace tavlon::py {

// The editor, or nothing once into_record() has taken its record.
struct PyRecordEditor {
  std::optional<RecordEditor> editor;
};

template <>
struct PyClass<PyRecordEditor> {
  static constexpr const char* name = "RecordEditor";
  static ClassRecord& record();
};

// An editor over a copy of the record, cursor at the root.
PyRecordEditor editor_from_record_copy(const Record& record);

}  // namespace tavlon::py
