#include "binding/class_def.h"
#include "binding/once_cell.h"
#include "binding/registry.h"
#include "classes/board/board.h"
#include "classes/book/book_classes.h"
#include "classes/enums.h"
#include "classes/hand_bitboard.h"
#include "classes/move.h"
#include "classes/pieces.h"
#include "classes/position_state.h"
#include "classes/records/engine_info.h"
#include "classes/records/game_result_info.h"
#include "classes/records/move_entry.h"
#include "classes/records/record.h"
#include "classes/records/record_editor.h"
#include "classes/records/record_entry.h"
#include "classes/records/record_metadata.h"
#include "classes/records/record_node_id.h"
#include "classes/records/special_move_entry.h"
#include "classes/records/time_control.h"
#include "classes/records/usi_position_parts.h"
#include "classes/svg.h"
#include "classes/training/move_labels.h"
#include "classes/training/saz.h"
#include "classes/training/training_functions.h"
#include "classes/validation.h"
#include "converters.h"
#include "dtype_module.h"
#include "training/label_tables.h"

#include <Python.h>

#include <atomic>
#include <cstdint>

namespace tavlon::py {
namespace {

Result<Ref> move_label_to_compact_list() {
  Result<Ref> list = checked(PyList_New(MOVE_LABEL_COUNT));
  if (!list) return list;
  for (std::size_t label = 0; label < MOVE_LABEL_COUNT; ++label) {
    const CompactLabelEntry entry = MOVE_LABEL_TO_COMPACT[label];
    Result<Ref> item = entry.present != 0 ? to_python(entry.compact) : Ref::borrow(Py_None);
    if (!item) return item;
    PyList_SET_ITEM(list->get(), static_cast<Py_ssize_t>(label), item->release());
  }
  return list;
}

Result<void> add_label_constants(PyObject* module) {
  auto add = [module](const char* name, Result<Ref> value) -> Result<void> {
    if (!value) return std::unexpected(std::move(value.error()));
    return add_to_module(module, name, std::move(*value));
  };
  return add("MOVE_LABEL_COUNT", to_python(MOVE_LABEL_COUNT))
      .and_then([&] { return add("COMPACT_MOVE_LABEL_COUNT", to_python(COMPACT_MOVE_LABEL_COUNT)); })
      .and_then([&] { return add("MOVE_LABEL_TO_COMPACT", move_label_to_compact_list()); })
      .and_then([&] { return add("COMPACT_TO_MOVE_LABEL", create_list(COMPACT_TO_MOVE_LABEL)); });
}

// The module's names in the order of its `__all__`, which is part of its interface: the classes,
// the label constants, the training-data bindings, the module functions, the move-label
// functions, the dtype submodule. Each subsystem's registrations take their place in this list.
constexpr Registration REGISTRATIONS[] = {
    add_class<Color>,
    add_class<PieceType>,
    add_class<Piece>,
    add_class<Square>,
    add_class<Bitboard>,
    add_class<Hand>,
    add_class<MoveType>,
    add_class<RepetitionState>,
    add_class<Svg>,
    add_class<ValidationIssue>,
    add_class<ValidationReport>,
    add_class<PositionState>,
    add_class<PyBoard>,
    add_class<Move>,
    add_class<AperyMove>,
    add_class<Move32>,
    add_class<AperyMove32>,
    add_class<GameResult>,
    add_class<GameResultInfo>,
    add_class<TimeControl>,
    add_class<EngineInfo>,
    add_class<AnnotatedMove>,
    add_class<AnnotatedSpecial>,
    add_class<NodeEntry>,
    add_class<UsiPositionParts>,
    add_class<RecordNodeIdValue>,
    add_class<RecordMetadataKey>,
    add_class<RecordMetadata>,
    add_class<PyRecordEditor>,
    add_class<Record>,
    add_class<BookKey>,
    add_class<BookMove>,
    add_class<BookEntry>,
    add_class<YaneuraOuBookDiagnostics>,
    add_class<YaneuraOuBookMove>,
    add_class<YaneuraOuBookEntry>,
    add_class<YaneuraOuBook>,
    add_class<SbkDiagnostics>,
    add_class<SbkOpenProgress>,
    add_class<SbkEval>,
    add_class<SbkMove>,
    add_class<SbkEntry>,
    add_class<SbkBook>,
    add_class<MemoryBook>,
    add_class<StaticBook>,
    add_class<BookBuilder>,
    add_label_constants,
    register_sazpack_bindings,
    add_function<"book_key_from_position(board)", &book_key_from_position>,
    add_function<"book_key_after(board, mv)", &book_key_after>,
    add_function<"book_builder_from_game_record(record, default_score=0, default_depth=0)",
                 &book_builder_from_game_record>,
    add_function<"parse_usi_position(position)", &parse_usi_position>,
    add_function<"parse_usi_position_parts(position)", &parse_usi_position_parts>,
    add_function<"normalize_usi_position(position)", &normalize_usi_position>,
    add_function<"to_move(move)", &to_move>,
    register_pack_and_sbinpack_functions,
    register_move_label_functions,
    register_dtype_submodule,
};

PyModuleDef module_definition = stateless_module_definition("_tavlon");

constexpr std::int64_t NO_INTERPRETER = -1;
std::atomic<std::int64_t> importing_interpreter{NO_INTERPRETER};
ObjectCell module_cell;

Result<Ref> module_for_interpreter() {
  const std::int64_t interpreter = PyInterpreterState_GetID(PyInterpreterState_Get());
  if (interpreter == -1) return fail_fetched();
  std::int64_t expected = NO_INTERPRETER;
  if (!importing_interpreter.compare_exchange_strong(expected, interpreter) && expected != interpreter) {
    return fail(PyExc_ImportError, "_tavlon does not support subinterpreters: it can be imported by only one "
                                   "interpreter per process");
  }
  Result<PyObject*> module =
      module_cell.get_or_init([] { return create_module(module_definition, REGISTRATIONS); });
  return std::move(module).transform([](PyObject* object) { return Ref::borrow(object); });
}

}  // namespace
}  // namespace tavlon::py

PyMODINIT_FUNC PyInit__tavlon() {
  return tavlon::py::run_entry(tavlon::py::module_for_interpreter);
}
