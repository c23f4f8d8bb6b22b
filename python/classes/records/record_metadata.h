#pragma once

#include "binding/class_table.h"
#include "binding/error.h"
#include "records/record_metadata.h"

#include <Python.h>

#include <array>
#include <string_view>

namespace tavlon::py {

template <>
struct PyClass<RecordMetadata> {
  static constexpr const char* name = "RecordMetadata";
  static ClassRecord& record();
};

// RecordMetadataKey is a namespace of the ten standard names; it has no instances.
template <>
struct PyClass<RecordMetadataKey> {
  static constexpr const char* name = "RecordMetadataKey";
  static ClassRecord& record();
};

// The name of each standard value, in key order: the key's value, the property, the
// constructor keyword and the dict key.
inline constexpr std::array<std::string_view, RECORD_METADATA_KEY_NB> STANDARD_FIELD_NAMES{
    "event", "site", "black_player", "white_player", "game_name",
    "game_type", "start_date", "end_date", "updated_date", "comment",
};

// The "metadata" value of the record dict form: a RecordMetadata (copied) or a metadata dict.
Result<RecordMetadata> extract_metadata(PyObject* value, bool strict);

// `metadata` with the items of the patch dict applied in the dict's order; nothing changes
// unless the whole patch applies.
Result<RecordMetadata> apply_metadata_patch(const RecordMetadata& metadata, PyObject* patch, bool strict);

}  // namespace tavlon::py
