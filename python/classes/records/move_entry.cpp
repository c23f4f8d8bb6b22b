/*
 * Binds AnnotatedMove to Python as MoveEntry and lets other bindings copy a sequence of such
 * objects into a C++ vector. The constructor turns its Python arguments into one value, and the
 * properties then read or replace parts of that value's annotation. The move is fixed once the
 * object is built, because its property has no setter.
 */
#include "classes/records/move_entry.h"

#include "binding/class_def.h"
#include "classes/move.h"
#include "classes/records/annotation_members.h"
#include "classes/records/engine_info.h"
#include "classes/records/optional_repr.h"
#include "converters.h"
#include "types/text_form.h"

#include <optional>
#include <string>

namespace tavlon::py {
namespace {

// The move and the engine information are read in the body, after time_ms and comment, so that
// their own messages reach the caller without an argument name.
Result<AnnotatedMove> make_move_entry(PyObject* move, std::optional<uint32_t> time_ms,
                                      std::optional<std::string> comment, PyObject* engine_info) {
  Result<Move> read = extract_normal_move(move);
  if (!read) return std::unexpected(std::move(read.error()));
  AnnotatedMove entry{*read, {}};
  // An omitted argument and None both leave the entry without engine information. The false turns
  // strict reading off here, while from_dict passes on its caller's flag.
  if (engine_info != nullptr && engine_info != Py_None) {
    Result<EngineInfo> info = extract_engine_info(engine_info, false);
    if (!info) return std::unexpected(std::move(info.error()));
    entry.annotation.set_engine_info(std::move(*info));
  }
  entry.annotation.comment = std::move(comment);
  set_annotation_time_ms(entry.annotation, time_ms);
  return entry;
}

Move entry_move(const AnnotatedMove& entry) { return entry.move; }

// Returns a copy, so a change made to the result does not reach the entry; it has to be assigned
// back through the setter.
std::optional<EngineInfo> engine_info(const AnnotatedMove& entry) { return entry.annotation.engine_info; }

// A null pointer clears the stored information; otherwise the entry takes its own copy.
void set_engine_info(AnnotatedMove& entry, const EngineInfo* info) {
  entry.annotation.set_engine_info(info != nullptr ? std::optional<EngineInfo>(*info) : std::nullopt);
}

// The comment text is left out. A time of 1500 ms prints as time_ms=Some(1500), and an unset one
// as time_ms=None.
std::string move_entry_repr(const AnnotatedMove& entry) {
  return format_text("MoveEntry(move={}, time_ms={}, has_engine_info={})", entry.move.to_usi(),
                     optional_repr(time_in_milliseconds(entry.annotation.time)), entry.annotation.engine_info.has_value());
}

}  // namespace

Result<std::vector<AnnotatedMove>> extract_move_entries(PyObject* object) {
  std::vector<AnnotatedMove> entries;
  // Each entry is copied while its borrow is held, so the vector does not depend on the Python
  // objects afterwards.
  auto read = for_each_item(object, [&](PyObject* item) {
    return extract_ref<AnnotatedMove>(item).transform(
        [&](const SharedBorrow<AnnotatedMove>& entry) { entries.push_back(entry.value()); });
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return entries;
}

ClassRecord& PyClass<AnnotatedMove>::record() {
  static ClassRecord record(
      ClassDef<AnnotatedMove>()
          .constructor<"MoveEntry(move, *, time_ms=None, comment=None, engine_info=None)", &make_move_entry>()
          .property<"move", &entry_move>()
          .property<"comment", &entry_comment<AnnotatedMove>, &set_entry_comment<AnnotatedMove>>()
          .property<"time_ms", &entry_time_ms<AnnotatedMove>, &set_entry_time_ms<AnnotatedMove>>()
          .property<"engine_info", &engine_info, &set_engine_info>()
          .repr<&move_entry_repr>()
          .spec());
  return record;
}

}  // namespace tavlon::py
