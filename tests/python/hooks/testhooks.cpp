// A test-only module over the binding layer: members that re-enter Python while their object is
// borrowed, every kind of parameter, setters, slots, class constants, an unsendable class, a
// class whose creation fails, and the shared converters exposed one by one.
#include "binding/class_def.h"
#include "binding/registry.h"
#include "render/svg.h"
#include "classes/enums.h"
#include "classes/move.h"
#include "classes/records/record_files.h"
#include "classes/records/engine_info.h"
#include "classes/records/game_result_info.h"
#include "classes/records/move_entry.h"
#include "classes/records/record_entry.h"
#include "classes/records/record_metadata.h"
#include "classes/records/special_move_entry.h"
#include "classes/records/time_control.h"
#include "classes/svg.h"
#include "converters.h"
#include "types/text_form.h"

#include <Python.h>

namespace tavlon::py {

struct Cell {
  std::int64_t value = 0;
};
struct Sealed {
  int tag = 0;
};
struct Owned {
  int tag = 0;
};
// Broken's class never comes into being: its one constant is an Unmakeable, whose conversion below
// always fails.
struct Broken {};
struct Unmakeable {};

// The specializations come before the functions below because extract_ref<Cell> and ClassDef use
// them; the record() bodies follow once the functions they bind are declared.
template <>
struct PyClass<Cell> {
  static constexpr const char* name = "Cell";
  static ClassRecord& record();
};
template <>
struct PyClass<Sealed> {
  static constexpr const char* name = "Sealed";
  static ClassRecord& record();
};
template <>
struct PyClass<Owned> {
  static constexpr const char* name = "Owned";
  static constexpr bool unsendable = true;
  static ClassRecord& record();
};
template <>
struct PyClass<Broken> {
  static constexpr const char* name = "Broken";
  static ClassRecord& record();
};

template <>
struct ToPython<Unmakeable> {
  static Result<Ref> convert(Unmakeable) { return fail(PyExc_ValueError, "this attribute cannot be made"); }
};

namespace {

// PyObject_CallNoArgs gives a new reference, or null with the Python exception set; checked turns
// either into the Result, so a callback's exception reaches the caller of the member.
Result<Ref> call(PyObject* callback) { return checked(PyObject_CallNoArgs(callback)); }

Cell make_cell(std::optional<std::int64_t> value) { return Cell{value.value_or(0)}; }
// The digits keep the arguments apart: a=1, b=2 gives 12, and swapped arguments would give 21.
Cell cell_from_pair(std::int64_t a, std::int64_t b) { return Cell{a * 10 + b}; }
std::int64_t cell_get(const Cell& cell) { return cell.value; }
void cell_set(Cell& cell, std::int64_t value) { cell.value = value; }
// The increment comes before the callback, so code run by the callback meets a cell that is
// already changed and still held by reference here. If the callback raises, the increment stays: a
// value of 4 is left at 5.
Result<Ref> cell_mutate(Cell& cell, PyObject* callback) {
  cell.value += 1;
  return call(callback);
}
Result<Ref> cell_read(const Cell&, PyObject* callback) { return call(callback); }
// Each argument leaves its own mark on the text: a cell of 2 with other 3, scale 4 and offset 5
// gives 2 * 4 + 3 + 5, so "16 -", the dash standing for a label not given. The fallbacks, scale 1
// and offset 0, change nothing.
std::string cell_combine(const Cell& cell, const Cell& other, std::optional<std::int64_t> scale,
                         std::optional<std::int64_t> offset, std::optional<std::string_view> label) {
  return format_text("{} {}", cell.value * scale.value_or(1) + other.value + offset.value_or(0),
                     label.value_or("-"));
}
// A null pointer stands for an argument left out or None and gives -1, the same as a cell that
// holds -1.
std::int64_t cell_maybe(const Cell&, const Cell* other) { return other != nullptr ? other->value : -1; }
std::string cell_repr(const Cell& cell) { return format_text("Cell({})", cell.value); }
std::int64_t cell_hash(const Cell& cell) { return cell.value; }
std::size_t cell_len(const Cell& cell) { return static_cast<std::size_t>(cell.value); }
Result<Ref> cell_compare(const Cell& cell, PyObject* other, int op) {
  // A failure here, whatever its cause, is replaced by one TypeError. The borrow lives until the
  // return, as the comparison reads through it.
  auto borrowed = extract_ref<Cell>(other);
  if (!borrowed) return fail(PyExc_TypeError, "unsupported comparison for Cell");
  if (op != Py_EQ && op != Py_NE) return fail(PyExc_TypeError, "Cell only supports == and !=");
  // Equality is compared with whether == was asked, which serves both operators: 3 against 3 is
  // true for ==, and for != it becomes true == false, so false.
  return to_python((cell.value == borrowed->value().value) == (op == Py_EQ));
}

int owned_touch(const Owned& owned) { return owned.tag; }
Owned make_owned() { return Owned{7}; }
int sealed_tag(const Sealed& sealed) { return sealed.tag; }

// Sealed's class definition has no constructor, so this function is how Python gets an instance,
// with tag 3.
Sealed make_sealed() { return Sealed{3}; }
// Asks for the type through a call that returns a Result, so the failed creation arrives as an
// exception; the lambda runs just on success.
Result<Ref> broken_type() {
  return try_type_object<Broken>().transform([](PyTypeObject* type) {
    return Ref::borrow(reinterpret_cast<PyObject*>(type));
  });
}
Result<std::uint16_t> move_like(PyObject* move) {
  return extract_move_like(move).transform([](Move m) { return m.raw(); });
}
Result<std::uint16_t> normal_move(PyObject* move) {
  return extract_normal_move(move).transform([](Move m) { return m.raw(); });
}
Result<std::optional<std::uint16_t>> uint16(PyObject* value) { return extract_uint16(value, "value"); }
Result<int> game_result(PyObject* result) {
  return extract_game_result(result).transform([](GameResult value) { return int{value_of(value)}; });
}
// An Svg made the way the board makes one, until the board exists.
Result<Svg> svg_of(std::string_view sfen) {
  auto position = Position::from_sfen(sfen);
  if (!position) return fail(PyExc_ValueError, "bad sfen");
  return Svg{to_svg(*position, std::nullopt, 1.0F)};
}
Result<std::string> path_like(PyObject* path) { return extract_path_like(path); }
// None stays None and an empty list stays an empty list, so the two can be told apart. Items come
// back as bytes or None, in their order.
Result<Ref> metadatas(std::optional<ByteStrings> metadatas) {
  if (!metadatas) return Ref::borrow(Py_None);
  Result<Ref> list = checked(PyList_New(0));
  if (!list) return list;
  for (const std::optional<std::string>& item : *metadatas) {
    Result<Ref> object = item ? checked(PyBytes_FromStringAndSize(item->data(), static_cast<Py_ssize_t>(item->size())))
                              : Ref::borrow(Py_None);
    if (!object) return object;
    // PyList_Append takes its own reference, so the one in object is released as the loop goes on;
    // the early returns drop the unfinished list the same way.
    if (PyList_Append(list->get(), object->get()) < 0) return fail_fetched();
  }
  return list;
}
// The record value readers and record-made values, until the Record class uses them.
Result<Ref> time_control(PyObject* value) {
  // This is and_then rather than transform because the lambda returns a Result of its own, which
  // transform would nest.
  return extract_time_control(value).and_then([](std::optional<TimeControl> read) -> Result<Ref> {
    if (!read) return Ref::borrow(Py_None);
    return time_control_to_dict(*read);
  });
}
Result<EngineInfo> engine_info(PyObject* value, bool strict) { return extract_engine_info(value, strict); }
Result<RecordMetadata> metadata(PyObject* value, bool strict) { return extract_metadata(value, strict); }
Result<RecordMetadata> patch_metadata(const RecordMetadata& current, PyObject* patch, bool strict) {
  return apply_metadata_patch(current, patch, strict);
}
Result<std::vector<AnnotatedMove>> move_entries(PyObject* entries) { return extract_move_entries(entries); }
// The entry of every node but the root of a record made from a main line and a terminal.
Result<std::vector<NodeEntry>> record_entries(PyObject* entries, const AnnotatedSpecial* terminal) {
  auto moves = extract_move_entries(entries);
  if (!moves) return std::unexpected(std::move(moves.error()));
  const Record record = Record::from_main_line(std::nullopt, std::move(*moves),
                                               terminal != nullptr ? std::optional(*terminal) : std::nullopt);
  std::vector<NodeEntry> found;
  for (RecordNodeId id = ROOT_RECORD_NODE; id <= record.node_count(); ++id) {
    // The walk starts at the root, and node_entry gives nothing for it, which is what keeps it out
    // of the list.
    if (auto entry = node_entry(record.node(id))) found.push_back(std::move(*entry));
  }
  return found;
}
Result<GameResultInfo> result_info(PyObject* result, std::uint64_t ply_count, std::optional<std::string> reason,
                                   std::optional<std::uint32_t> end_time_ms, std::optional<std::string> end_comment) {
  // The strings are captured by reference and moved from, which works because transform calls the
  // lambda at most once, before result_info returns; a failed read moves nothing.
  return extract_game_result(result).transform([&](GameResult read) {
    return GameResultInfo{read, ply_count, std::move(reason), end_time_ms, std::move(end_comment)};
  });
}
std::int64_t add(std::int64_t a, std::int64_t b) { return a + b; }
std::int64_t add3(std::int64_t a, std::int64_t b, std::int64_t c) { return a + b + c; }

}  // namespace

ClassRecord& PyClass<Cell>::record() {
  // Built on the first call and kept for the life of the process, so each caller gets the same
  // record. The signature texts carry the calling rules: the star makes offset and label
  // keyword-only. read_only binds the getter of value with no setter.
  static ClassRecord record(ClassDef<Cell>()
                                .constructor<"Cell(value=None)", &make_cell>()
                                .classmethod<"from_pair($cls, a, b)", &cell_from_pair>()
                                .method<"mutate($self, callback)", &cell_mutate>()
                                .method<"read($self, callback)", &cell_read>()
                                .method<"combine($self, other, scale=1, *, offset=None, label=None)", &cell_combine>()
                                .method<"maybe($self, other=None)", &cell_maybe>()
                                .property<"value", &cell_get, &cell_set>()
                                .property<"read_only", &cell_get>()
                                .repr<&cell_repr>()
                                .hash<&cell_hash>()
                                .len<&cell_len>()
                                .richcompare<&cell_compare>()
                                .constant("ZERO", Cell{0})
                                .constant("LIMIT", 99)
                                .spec());
  return record;
}

ClassRecord& PyClass<Sealed>::record() {
  static ClassRecord record(ClassDef<Sealed>().method<"tag($self)", &sealed_tag>().spec());
  return record;
}

ClassRecord& PyClass<Owned>::record() {
  static ClassRecord record(
      ClassDef<Owned>().constructor<"Owned()", &make_owned>().method<"touch($self)", &owned_touch>().spec());
  return record;
}

ClassRecord& PyClass<Broken>::record() {
  static ClassRecord record(ClassDef<Broken>().constant("BAD", Unmakeable{}).spec());
  return record;
}

namespace {

// Broken is left out of this table and is reached through broken_type() alone, so its failure is
// met when that function is called.
constexpr Registration REGISTRATIONS[] = {
    add_class<Cell>,
    add_class<Sealed>,
    add_class<Owned>,
    add_class<Move>,
    add_class<Move32>,
    add_class<TimeControl>,
    add_class<EngineInfo>,
    add_class<AnnotatedMove>,
    add_class<AnnotatedSpecial>,
    add_class<RecordMetadata>,
    add_function<"make_sealed()", &make_sealed>,
    add_function<"broken_type()", &broken_type>,
    add_function<"move_like(move)", &move_like>,
    add_function<"normal_move(move)", &normal_move>,
    add_function<"uint16(value)", &uint16>,
    add_function<"game_result(result)", &game_result>,
    add_function<"svg_of(sfen)", &svg_of>,
    add_function<"path_like(path)", &path_like>,
    add_function<"default_kif_encoding(path)", &default_kif_encoding>,
    add_function<"default_ki2_encoding(path)", &default_ki2_encoding>,
    add_function<"metadatas(*, metadatas=None)", &metadatas>,
    add_function<"time_control(value)", &time_control>,
    add_function<"engine_info(value, strict)", &engine_info>,
    add_function<"metadata(value, strict)", &metadata>,
    add_function<"patch_metadata(current, patch, strict)", &patch_metadata>,
    add_function<"move_entries(entries)", &move_entries>,
    add_function<"record_entries(entries, terminal=None)", &record_entries>,
    add_function<"result_info(result, ply_count, reason=None, end_time_ms=None, end_comment=None)",
                 &result_info>,
    add_function<"add(a, b)", &add>,
    add_function<"add3(a, b, c)", &add3>,
};

// Has static storage because Python keeps a pointer to the definition and writes to it, so it
// cannot be const either.
PyModuleDef definition = stateless_module_definition("_tavlon_testhooks");

}  // namespace
}  // namespace tavlon::py

// The import system looks up PyInit_ followed by the module name, so this name and the text given
// to the definition must change together.
PyMODINIT_FUNC PyInit__tavlon_testhooks() {
  return tavlon::py::run_entry(
      [] { return tavlon::py::create_module(tavlon::py::definition, tavlon::py::REGISTRATIONS); });
}
