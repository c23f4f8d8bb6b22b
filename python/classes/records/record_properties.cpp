/*
 * Implements the properties and metadata methods of the Python Record class as free functions over
 * a Record, bound by name at the end. The properties that describe the end of the game go through
 * main_terminal_node, so they agree on whether the main line has a terminal. Game names, time
 * controls and free attributes come from record.metadata(), which the setters and update_metadata
 * also write. Getters return values rather than references, so a list or metadata object obtained
 * in Python is a snapshot, and changing it does not reach the record until it is assigned back.
 */
#include "classes/records/record.h"

#include "classes/enums.h"
#include "classes/records/game_result_info.h"
#include "classes/records/record_metadata.h"
#include "classes/records/special_move_entry.h"
#include "classes/records/time_control.h"
#include "records/result_info.h"

#include <vector>

#include <optional>
#include <string>

namespace tavlon::py {
namespace {

// The main line's terminal node, if it ends in one.
const RecordNode* main_terminal_node(const Record& record) {
  // The last main-line node need not be a terminal, so special() decides. The returned pointer
  // refers to a node inside the record: use it at once and do not keep it across a change to the
  // tree.
  const RecordNode& last = record.node(record.main_line_last());
  return last.special() != nullptr ? &last : nullptr;
}

std::string init_position_sfen(const Record& record) { return init_position_sfen_or_start(record); }
std::uint64_t move_count(const Record& record) { return record.move_count(); }
GameResult result(const Record& record) { return record.result(); }

// Builds a new list on each read, in main-line order, pairing every move with its node's
// annotation. Reading it repeatedly in a loop repeats the whole walk; move_count gives the number
// without building the list.
std::vector<AnnotatedMove> moves(const Record& record) {
  std::vector<AnnotatedMove> entries;
  for (const RecordNodeId id : record.main_line_ids()) {
    const RecordNode& node = record.node(id);
    // move() is dereferenced without a test, so this relies on main_line_ids() listing only nodes
    // that hold a move.
    entries.push_back(AnnotatedMove{*node.move(), node.annotation()});
  }
  return entries;
}

GameResultInfo result_info(const Record& record) { return record_result_info(record); }

std::optional<AnnotatedSpecial> main_terminal(const Record& record) {
  const RecordNode* terminal = main_terminal_node(record);
  if (terminal == nullptr) return std::nullopt;
  return AnnotatedSpecial{*terminal->special(), terminal->annotation()};
}

// Assignment can add or replace the terminal but not remove it: a null pointer is refused before
// the record is touched. A refusal by the record itself becomes a ValueError with that error's
// text.
Result<void> set_main_terminal(Record& record, const AnnotatedSpecial* terminal) {
  if (terminal == nullptr) return fail(PyExc_ValueError, "main_terminal cannot be cleared (set a SpecialMoveEntry)");
  auto id = record.set_main_terminal(terminal->special, terminal->annotation);
  if (!id) return fail(PyExc_ValueError, to_string(id.error()));
  return {};
}

// Speaks only of the terminal's comment. When the main line ends in an ordinary move the result is
// None, even if that move has a comment of its own.
std::optional<std::string> end_comment(const Record& record) {
  const RecordNode* terminal = main_terminal_node(record);
  return terminal != nullptr ? std::optional<std::string>(terminal->comment()) : std::nullopt;
}

// None has two causes here: the main line has no terminal, or its terminal has no time that
// converts to milliseconds.
std::optional<std::uint32_t> end_time_ms(const Record& record) {
  const RecordNode* terminal = main_terminal_node(record);
  return terminal != nullptr ? time_in_milliseconds(terminal->time()) : std::nullopt;
}

// The comment before the first move is stored on the root node, not in the metadata, so replacing
// the metadata leaves it alone.
std::optional<std::string> initial_comment(const Record& record) {
  return std::optional<std::string>(record.node(ROOT_RECORD_NODE).comment());
}

void set_initial_comment(Record& record, std::optional<std::string> comment) {
  record.set_initial_comment(std::move(comment));
}

RecordMetadata metadata(const Record& record) { return record.metadata(); }
// Replaces the metadata as a whole; attributes and time controls absent from the new value do not
// survive.
void set_metadata(Record& record, const RecordMetadata& metadata) { record.metadata() = metadata; }

// The time controls have getters only. To change one, assign a new metadata object or call
// update_metadata.
std::optional<TimeControl> black_time_control(const Record& record) { return record.metadata().black_time_control; }
std::optional<TimeControl> white_time_control(const Record& record) { return record.metadata().white_time_control; }

// A RecordMetadata replaces everything; a dict changes only the keys it holds, and only when
// the whole patch applies.
Result<void> update_metadata(Record& record, PyObject* patch, Defaulted<bool, false> strict) {
  // The RecordMetadata form is tried first and needs no further checks; strict plays no part in it
  // and matters only for a dict.
  if (auto replacement = extract_ref<RecordMetadata>(patch)) {
    record.metadata() = replacement->value();
    return {};
  }
  if (!PyDict_Check(patch)) return fail(PyExc_TypeError, "update_metadata expects RecordMetadata or dict");
  auto patched = apply_metadata_patch(record.metadata(), patch, strict.value);
  if (!patched) return std::unexpected(std::move(patched.error()));
  // This assignment sits after the error test, so a patch that fails on its last key returns
  // before it.
  record.metadata() = std::move(*patched);
  return {};
}

// The key is a template argument because each bound property needs the address of its own function
// taking just the record; a runtime key would not fit that form.
template <RecordMetadataKey key>
std::optional<std::string> standard_value(const Record& record) {
  return record.metadata().get(key);
}

void set_metadata_attribute(Record& record, std::string key, std::string value) {
  record.metadata().set_attribute(std::move(key), std::move(value));
}

// Returns the removed value, or None when the key is absent, which is not an error. With the
// attribute "a" set to "x", the first call returns "x" and a second one returns None.
std::optional<std::string> remove_metadata_attribute(Record& record, std::string_view key) {
  auto& attributes = record.metadata().attributes;
  const auto found = attributes.find(std::string(key));
  if (found == attributes.end()) return std::nullopt;
  // The value has to be moved out before erase, which destroys the entry and invalidates the
  // iterator.
  std::string value = std::move(found->second);
  attributes.erase(found);
  return value;
}

// Empties only the attribute map; the time controls are separate members of the metadata and stay.
void clear_metadata_attributes(Record& record) { record.metadata().attributes.clear(); }

}  // namespace

// Properties bound with a single function are read-only in Python; those with a second function
// also accept assignment.
void add_record_property_members(ClassDef<Record>& record) {
  record.property<"init_position_sfen", &init_position_sfen>()
      .property<"moves", &moves>()
      .property<"move_count", &move_count>()
      .property<"result", &result>()
      .property<"result_info", &result_info>()
      .property<"main_terminal", &main_terminal, &set_main_terminal, "terminal">()
      .property<"end_comment", &end_comment>()
      .property<"end_time_ms", &end_time_ms>()
      .property<"initial_comment", &initial_comment, &set_initial_comment>()
      .property<"metadata", &metadata, &set_metadata>()
      .property<"game_name", &standard_value<RecordMetadataKey::GameName>>()
      .property<"game_type", &standard_value<RecordMetadataKey::GameType>>()
      .property<"updated_date", &standard_value<RecordMetadataKey::UpdatedDate>>()
      .property<"black_time_control", &black_time_control>()
      .property<"white_time_control", &white_time_control>()
      .method<"update_metadata($self, patch, *, strict=False)", &update_metadata>()
      .method<"set_metadata_attribute($self, key, value)", &set_metadata_attribute>()
      .method<"remove_metadata_attribute($self, key)", &remove_metadata_attribute>()
      .method<"clear_metadata_attributes($self)", &clear_metadata_attributes>();
}

}  // namespace tavlon::py
