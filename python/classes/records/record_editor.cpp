/*
 * Exposes RecordEditor to Python through PyRecordEditor, a wrapper whose editor can be empty. The
 * methods first pass through live, which yields a pointer to the editor or an error once
 * into_record has emptied the wrapper. They then forward to the C++ editor, turn its RecordError
 * into a ValueError and convert node ids to the 0-based form. Editors made from an existing Record
 * work on a copy, so edits reach Python as a record only through record or into_record.
 */
#include "classes/records/record_editor.h"

#include "classes/board/board.h"
#include "classes/records/move_entry.h"
#include "classes/records/record.h"
#include "classes/records/special_move_entry.h"
#include "text/unicode.h"
#include "types/text_form.h"

#include <limits>
#include <string>

namespace tavlon::py {
namespace {

std::unexpected<Error> record_failure(const RecordError& error) { return fail(PyExc_ValueError, to_string(error)); }
std::unexpected<Error> consumed() { return fail(PyExc_ValueError, "RecordEditor has already been consumed"); }

PyRecordEditor from_record_value(Record record) { return PyRecordEditor{RecordEditor::from_record(std::move(record))}; }

// "startpos" (white space around it allowed) is the standard start position, kept as no SFEN.
Result<PyRecordEditor> make_editor(std::string_view init_position) {
  std::optional<std::string> sfen;
  // Only the comparison ignores the surrounding white space; any other text is handed on exactly
  // as given.
  if (trim_unicode_white_space(init_position) != "startpos") sfen.emplace(init_position);
  auto record = Record::create(std::move(sfen));
  if (!record) return record_failure(record.error());
  return from_record_value(std::move(*record));
}

// Works for const and non-const wrappers, and the pointer it returns is const to match. It points
// into the wrapper, so it must not be kept after the editor is reset.
template <class Editor>
auto live(Editor& value) -> Result<decltype(&*value.editor)> {
  if (!value.editor) return consumed();
  return &*value.editor;
}

// The lambda returns by value, so the caller gets a copy and the editor stays usable.
Result<Record> record_copy(const PyRecordEditor& value) {
  return live(value).transform([](const RecordEditor* editor) { return editor->record(); });
}

Result<Record> into_record(PyRecordEditor& value) {
  auto editor = live(value);
  if (!editor) return std::unexpected(std::move(editor.error()));
  Record record = std::move(**editor).into_record();
  // Moving out of the editor does not empty the optional. The reset does, and it is what makes
  // later calls report a consumed editor.
  value.editor.reset();
  return record;
}

// Bridges the editor's own error type to a Python exception. The void case is separate because
// there is no value to move out.
template <class T>
Result<T> or_raise(std::expected<T, RecordError> outcome) {
  if (!outcome) return record_failure(outcome.error());
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*outcome);
  }
}

Result<void> go_to(PyRecordEditor& value, std::uint64_t node_id) {
  // The range test comes first, even on a consumed editor.
  if (node_id >= std::numeric_limits<RecordNodeId>::max()) return fail(PyExc_IndexError, "node_id out of range");
  auto editor = live(value);
  if (!editor) return std::unexpected(std::move(editor.error()));
  // Internal ids are one higher, so node_id 5 asks for id 6. An id in range that the editor
  // refuses is a ValueError, not an IndexError.
  return or_raise((*editor)->go_to(static_cast<RecordNodeId>(node_id + 1)));
}

// Uses transform because this step yields a plain bool; go_forward and branch_to can fail inside
// the editor and so need and_then.
Result<bool> go_back(PyRecordEditor& value) {
  return live(value).transform([](RecordEditor* editor) { return editor->go_back(); });
}

Result<bool> go_forward(PyRecordEditor& value, Defaulted<std::uint64_t, 0> child_index) {
  return live(value).and_then([&](RecordEditor* editor) { return or_raise(editor->go_forward(child_index.value)); });
}

Result<bool> branch_to(PyRecordEditor& value, Defaulted<std::uint64_t, 0> child_index) {
  return live(value).and_then([&](RecordEditor* editor) { return or_raise(editor->branch_to(child_index.value)); });
}

// The entry is passed as const, so the Python object keeps its annotation and can be appended
// again. The result is the new node's id as Python sees it.
Result<std::uint64_t> append_move(PyRecordEditor& value, const AnnotatedMove& move) {
  return live(value).and_then([&](RecordEditor* editor) {
    return or_raise(editor->append_move(move.move, move.annotation)).transform(python_node_id);
  });
}

Result<std::uint64_t> append_special(PyRecordEditor& value, const AnnotatedSpecial& special) {
  return live(value).and_then([&](RecordEditor* editor) {
    return or_raise(editor->append_special(special.special, special.annotation)).transform(python_node_id);
  });
}

// A new board holding a copy of the position with its whole history.
Result<PyBoard> position(const PyRecordEditor& value) {
  return live(value).transform([](const RecordEditor* editor) { return PyBoard{editor->position()}; });
}

// Prints the editor's position directly, without building a board as the position property does.
Result<std::string> position_sfen(const PyRecordEditor& value) {
  return live(value).transform([](const RecordEditor* editor) { return editor->position().to_sfen(); });
}

Result<std::uint64_t> current_node(const PyRecordEditor& value) {
  return live(value).transform([](const RecordEditor* editor) { return python_node_id(editor->current()); });
}

// Answers for a consumed editor too, so printing one does not raise.
std::string repr(const PyRecordEditor& value) {
  if (!value.editor) return "RecordEditor(consumed)";
  return format_text("RecordEditor(current_node={})", python_node_id(value.editor->current()));
}

PyRecordEditor into_editor(const Record& record) { return editor_from_record_copy(record); }

}  // namespace

// The by-value parameter of from_record_value makes the copy. Both Record.into_editor and
// RecordEditor.from_record come through here, so the source record is left unchanged in either
// case.
PyRecordEditor editor_from_record_copy(const Record& record) { return from_record_value(record); }

void add_record_editor_members(ClassDef<Record>& record) {
  record.method<"into_editor($self)", &into_editor>();
}

ClassRecord& PyClass<PyRecordEditor>::record() {
  static ClassRecord record(ClassDef<PyRecordEditor>()
                                .constructor<"RecordEditor(init_position)", &make_editor>()
                                .classmethod<"from_record($cls, record)", &editor_from_record_copy>()
                                .method<"record($self)", &record_copy>()
                                .method<"into_record($self)", &into_record>()
                                .method<"go_to($self, node_id)", &go_to>()
                                .method<"go_back($self)", &go_back>()
                                .method<"go_forward($self, child_index=0)", &go_forward>()
                                .method<"branch_to($self, child_index=0)", &branch_to>()
                                .method<"append_move($self, move)", &append_move>()
                                .method<"append_special($self, special)", &append_special>()
                                .property<"position", &position>()
                                .property<"position_sfen", &position_sfen>()
                                .property<"current_node", &current_node>()
                                .repr<&repr>()
                                .spec());
  return record;
}

}  // namespace tavlon::py
