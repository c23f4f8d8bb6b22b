/*
 * Opens an SBK book from a path and lets Python look up its entries by SFEN text, board, state
 * index or state id, or step from an entry to a child. Lookups share one pattern: a failure
 * becomes a ValueError through book_result, while an empty optional means there is no entry to
 * return. Entries carry moves and evaluations, which the small accessors expose as properties.
 * Opening can report progress to a Python callback, which may stop it. The functions that work on
 * an opened book take it as const.
 */
#include "binding/class_def.h"
#include "classes/book/book_classes.h"
#include "classes/move.h"
#include "types/text_form.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tavlon::py {
namespace {

using SbkLookup = Result<std::optional<SbkEntry>>;

// Keeps a stored zero apart from a missing value in the repr texts: 0 gives Some(0), an empty
// optional gives None.
std::string optional_text(const std::optional<std::int32_t>& value) {
  return value ? format_text("Some({})", *value) : "None";
}

Result<SbkBook> open(std::string path) { return book_result(SbkBook::open(std::move(path))); }

// The callback's own exception, or one raised while taking its result's truth value, passes
// through unchanged; a false result cancels.
Result<SbkBook> open_with_control(std::string path, PyObject* callback) {
  // SbkBook::open hears only true or false from the callback, so a Python exception has to leave
  // by this side channel. It stays empty unless something was raised.
  std::optional<Error> raised;
  const SbkProgressCallback progress = [&](const SbkOpenProgress& state) {
    // If the Python object for the report cannot be created, that error is kept and the opening is
    // stopped before the callback is called.
    Result<Ref> argument = create_object<SbkOpenProgress>(state);
    if (!argument) {
      raised.emplace(std::move(argument.error()));
      return false;
    }
    // Returns a new reference, or null with a Python exception set. The callback is not tested
    // beforehand, so an object that cannot be called fails here, at the first report.
    PyObject* result = PyObject_CallOneArg(callback, argument->get());
    if (result == nullptr) {
      // The pending exception is stored at once, so that this one is what the caller finally gets.
      raised.emplace(Error::fetch());
      return false;
    }
    // Takes ownership of the new reference, so that it is released on each return below, including
    // the one for None.
    const Ref owned = Ref::steal(result);
    // A Python function without a return statement yields None, which counts as false. Without
    // this line such a callback would cancel the opening at its first report.
    if (result == Py_None) return true;
    // Gives 1 for true, 0 for false and -1 when the truth test itself raised.
    const int truth = PyObject_IsTrue(result);
    if (truth < 0) raised.emplace(Error::fetch());
    // Both 0 and -1 stop the opening; they differ in that -1 has also filled raised.
    return truth == 1;
  };
  // The callback is passed by pointer to a local lambda wrapper, which lives until this function
  // returns. The plain open leaves that argument out.
  BookResult<SbkBook> book = SbkBook::open(std::move(path), &progress);
  // Must come before the book's own result is looked at, because a stopped opening would otherwise
  // hide the exception behind a book error. After a plain false result raised is empty, and
  // whatever the book reports goes through book_result.
  if (raised) return std::unexpected(std::move(*raised));
  return book_result(std::move(book));
}

SbkLookup lookup_sfen(const SbkBook& book, std::string_view sfen) { return book_result(book.lookup_sfen(sfen)); }
SbkLookup lookup_position(const SbkBook& book, const PyBoard& board) {
  return book_result(book.lookup_position(board.position));
}
// The index is an unsigned 64-bit number and the id a signed 32-bit one, and they are separate
// ways to name a state. An entry always has an index, but its id may be missing.
SbkLookup lookup_state_index(const SbkBook& book, std::uint64_t state_index) {
  return book_result(book.lookup_state_index(state_index));
}
SbkLookup lookup_state_id(const SbkBook& book, std::int32_t state_id) {
  return book_result(book.lookup_state_id(state_id));
}
// No bounds check is made here; move_index goes to the book as it is, and a reported failure turns
// into a ValueError.
SbkLookup child_entry(const SbkBook& book, const SbkEntry& parent, std::uint64_t move_index) {
  return book_result(book.child_entry(parent, move_index));
}
SbkDiagnostics diagnostics(const SbkBook& book) { return book.diagnostics(); }
// Optional, like the description, so a book can lack the text without that being an error.
std::optional<std::string> author(const SbkBook& book) { return book.author(); }
std::optional<std::string> description(const SbkBook& book) { return book.description(); }
std::size_t book_len(const SbkBook& book) { return book.size(); }
std::string book_repr(const SbkBook& book) { return format_text("SbkBook(len={})", book.size()); }

// Returns a view and not a string of its own, so the text must be converted while the entry it
// belongs to is still alive.
std::string_view entry_sfen(const SbkEntry& entry) { return entry.sfen; }
std::uint64_t entry_state_index(const SbkEntry& entry) { return entry.state_index; }
std::optional<std::int32_t> entry_state_id(const SbkEntry& entry) { return entry.state_id; }
// The game and win counts stay optional, so Python can tell a missing count from a count of 0.
std::optional<std::int32_t> entry_games(const SbkEntry& entry) { return entry.games; }
std::optional<std::int32_t> entry_won_black(const SbkEntry& entry) { return entry.won_black; }
std::optional<std::int32_t> entry_won_white(const SbkEntry& entry) { return entry.won_white; }
std::optional<std::string> entry_comment(const SbkEntry& entry) { return entry.comment; }
// Makes a new Python list on each access; a loop that reads it often does better to keep it in a
// variable. entry_evals does the same.
Result<Ref> entry_moves(const SbkEntry& entry) { return create_list(entry.moves); }
Result<Ref> entry_evals(const SbkEntry& entry) { return create_list(entry.evals); }
// Counts moves and leaves evaluations out. Python treats an object of length 0 as false, so a
// found entry without moves looks like a failed lookup in a bare truth test; compare with None
// instead.
std::size_t entry_len(const SbkEntry& entry) { return entry.moves.size(); }
std::string entry_repr(const SbkEntry& entry) {
  return format_text("SbkEntry(state_index={}, state_id={}, moves={}, evals={})", entry.state_index,
                     optional_text(entry.state_id), entry.moves.size(), entry.evals.size());
}

Move move_mv(const SbkMove& move) { return move.move; }
// The integer kept beside the Move, passed on unchanged.
std::int32_t move_raw(const SbkMove& move) { return move.raw_move; }
std::optional<std::int32_t> move_evaluation(const SbkMove& move) { return move.evaluation; }
std::optional<std::int32_t> move_weight(const SbkMove& move) { return move.weight; }
// May be None, which has to be ruled out before the value is used as an id for lookup_state_id.
std::optional<std::int32_t> move_next_state_id(const SbkMove& move) { return move.next_state_id; }
// Missing fields stay visible: with no evaluation and a weight of 3 the text holds
// evaluation=None, weight=Some(3).
std::string move_repr(const SbkMove& move) {
  return format_text("SbkMove(move={}, raw_move={}, evaluation={}, weight={}, next_state_id={})",
                     move.move.to_usi(), move.raw_move, optional_text(move.evaluation), optional_text(move.weight),
                     optional_text(move.next_state_id));
}

std::optional<std::int32_t> eval_value(const SbkEval& eval) { return eval.evaluation_value; }
std::optional<std::int32_t> eval_depth(const SbkEval& eval) { return eval.depth; }
std::optional<std::int32_t> eval_sel_depth(const SbkEval& eval) { return eval.sel_depth; }
// 64 bits wide, unlike the other numbers of an evaluation, so it can go past 2147483647.
std::optional<std::int64_t> eval_nodes(const SbkEval& eval) { return eval.nodes; }
std::optional<std::string> eval_variation(const SbkEval& eval) { return eval.variation; }
std::optional<std::string> eval_engine_name(const SbkEval& eval) { return eval.engine_name; }

// Both counters are plain numbers, not optionals, so a book without such cases reports 0.
std::uint64_t duplicate_positions(const SbkDiagnostics& diagnostics) { return diagnostics.duplicate_positions; }
std::uint64_t unresolved_next_states(const SbkDiagnostics& diagnostics) { return diagnostics.unresolved_next_states; }
std::string diagnostics_repr(const SbkDiagnostics& diagnostics) {
  return format_text("SbkDiagnostics(duplicate_positions={}, unresolved_next_states={})",
                     diagnostics.duplicate_positions, diagnostics.unresolved_next_states);
}

std::uint64_t indexed_states(const SbkOpenProgress& progress) { return progress.indexed_states; }
std::uint64_t total_states(const SbkOpenProgress& progress) { return progress.total_states; }
std::string progress_repr(const SbkOpenProgress& progress) {
  return format_text("SbkOpenProgress(indexed_states={}, total_states={})", progress.indexed_states,
                     progress.total_states);
}

}  // namespace

ClassRecord& PyClass<SbkBook>::record() {
  // The two open functions are class methods and have no C++ parameter for $cls, whereas $self
  // always maps to the first parameter. No constructor is registered, so they are the way to get a
  // book.
  static ClassRecord record(ClassDef<SbkBook>()
                                .classmethod<"open($cls, path)", &open>()
                                .classmethod<"open_with_control($cls, path, callback)", &open_with_control>()
                                .method<"lookup_sfen($self, sfen)", &lookup_sfen>()
                                .method<"lookup_position($self, board)", &lookup_position>()
                                .method<"lookup_state_index($self, state_index)", &lookup_state_index>()
                                .method<"lookup_state_id($self, state_id)", &lookup_state_id>()
                                .method<"child_entry($self, parent, move_index)", &child_entry>()
                                .method<"diagnostics($self)", &diagnostics>()
                                .property<"author", &author>()
                                .property<"description", &description>()
                                .len<&book_len>()
                                .repr<&book_repr>()
                                .spec());
  return record;
}

ClassRecord& PyClass<SbkEntry>::record() {
  static ClassRecord record(ClassDef<SbkEntry>()
                                .property<"sfen", &entry_sfen>()
                                .property<"state_index", &entry_state_index>()
                                .property<"state_id", &entry_state_id>()
                                .property<"games", &entry_games>()
                                .property<"won_black", &entry_won_black>()
                                .property<"won_white", &entry_won_white>()
                                .property<"comment", &entry_comment>()
                                .property<"moves", &entry_moves>()
                                .property<"evals", &entry_evals>()
                                .len<&entry_len>()
                                .repr<&entry_repr>()
                                .spec());
  return record;
}

ClassRecord& PyClass<SbkMove>::record() {
  // The property is called mv, as in BookMove, although the C++ field is move.
  static ClassRecord record(ClassDef<SbkMove>()
                                .property<"mv", &move_mv>()
                                .property<"raw_move", &move_raw>()
                                .property<"evaluation", &move_evaluation>()
                                .property<"weight", &move_weight>()
                                .property<"next_state_id", &move_next_state_id>()
                                .repr<&move_repr>()
                                .spec());
  return record;
}

ClassRecord& PyClass<SbkEval>::record() {
  // Registers properties and no repr, unlike the other SBK classes here.
  static ClassRecord record(ClassDef<SbkEval>()
                                .property<"evaluation_value", &eval_value>()
                                .property<"depth", &eval_depth>()
                                .property<"sel_depth", &eval_sel_depth>()
                                .property<"nodes", &eval_nodes>()
                                .property<"variation", &eval_variation>()
                                .property<"engine_name", &eval_engine_name>()
                                .spec());
  return record;
}

ClassRecord& PyClass<SbkDiagnostics>::record() {
  static ClassRecord record(ClassDef<SbkDiagnostics>()
                                .property<"duplicate_positions", &duplicate_positions>()
                                .property<"unresolved_next_states", &unresolved_next_states>()
                                .repr<&diagnostics_repr>()
                                .spec());
  return record;
}

ClassRecord& PyClass<SbkOpenProgress>::record() {
  // open_with_control creates objects of this class for its callback, so a property renamed here
  // breaks callbacks that read it.
  static ClassRecord record(ClassDef<SbkOpenProgress>()
                                .property<"indexed_states", &indexed_states>()
                                .property<"total_states", &total_states>()
                                .repr<&progress_repr>()
                                .spec());
  return record;
}

}  // namespace tavlon::py
