#pragma once

#include "binding/class_def.h"
#include "classes/records/move_entry.h"
#include "records/record.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tavlon::py {

template <>
struct PyClass<Record> {
  static constexpr const char* name = "Record";
  static ClassRecord& record();
};

// Record's members are declared by concern, one file each; record.cpp builds the one method
// table from them in this order. A new concern adds a file python/classes/records/record_<concern>.cpp
// defining
//   void add_record_<concern>_members(ClassDef<Record>& record) { record.method<"...", &fn>()...; }
// declares it here and calls it from PyClass<Record>::record().
void add_record_tree_members(ClassDef<Record>& record);
void add_record_property_members(ClassDef<Record>& record);
void add_record_editor_members(ClassDef<Record>& record);
void add_record_usi_members(ClassDef<Record>& record);
void add_record_dict_members(ClassDef<Record>& record);
// The training formats' members live with the training classes (classes/training/record_training.cpp).
void add_record_training_members(ClassDef<Record>& record);
// The readers and writers of the record text formats, strings and files (record_formats.cpp).
void add_record_format_members(ClassDef<Record>& record);

// A `moves` argument: copies of the entries of a sequence of MoveEntry objects.
struct MoveEntries {
  std::vector<AnnotatedMove> entries;
};

template <>
struct FromPython<MoveEntries> {
  using Holder = MoveEntries;
  static Result<Holder> convert(PyObject* object) {
    return extract_move_entries(object).transform([](std::vector<AnnotatedMove> entries) {
      return MoveEntries{std::move(entries)};
    });
  }
  static Holder get(Holder& holder) { return std::move(holder); }
};

// The internal id of a node id given from Python (0-based, read through __index__), or
// IndexError "node_id out of range" when it names no node.
Result<RecordNodeId> check_node_id(const Record& record, std::uint64_t node_id);

// The 0-based id Python sees.
inline std::uint64_t python_node_id(RecordNodeId id) { return node_index(id); }

// The start position's SFEN text, or the standard start SFEN when the record has none.
std::string init_position_sfen_or_start(const Record& record);

}  // namespace tavlon::py
