/*
 * Gives Python the YaneuraOu book with its entries, moves and diagnostics. A book is opened from a
 * path and then asked for entries by SFEN text or by a board, which is first turned into SFEN
 * text. The entries hand out their moves, and the diagnostics flatten the variant that describes
 * the book's ordering into optional properties. Small getter functions do the reading, and the
 * class records at the end bind them to Python names.
 */
#include "binding/class_def.h"
#include "classes/book/book_classes.h"
#include "classes/move.h"
#include "text/debug_text.h"
#include "types/text_form.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tavlon::py {
namespace {

using YaneuraOuLookup = Result<std::optional<YaneuraOuBookEntry>>;

// An optional number as the structured text shows it: Some(n) or None.
template <class T>
std::string optional_text(const std::optional<T>& value) {
  // Presence is tested, not the number, so a stored 0 prints as Some(0) and only an empty optional
  // prints as None.
  return value ? format_text("Some({})", *value) : "None";
}

Result<YaneuraOuBook> open(std::string path) { return book_result(YaneuraOuBook::open(std::move(path))); }

// Takes the book by non-const reference, unlike the lookups, because validation is not a const
// operation of the book. On success the resulting ordering is moved into a diagnostics object; an
// error passes through transform untouched.
Result<YaneuraOuBookDiagnostics> validate_full(YaneuraOuBook& book) {
  return book_result(book.validate_full()).transform([](YaneuraOuOrdering ordering) {
    return YaneuraOuBookDiagnostics{std::move(ordering)};
  });
}

// Wraps the ordering the book reports at this moment, without calling validate_full.
YaneuraOuBookDiagnostics diagnostics(const YaneuraOuBook& book) { return {book.ordering()}; }
// The result has two layers: a failed lookup is an error, while a successful one may still hold no
// entry.
YaneuraOuLookup lookup_sfen(const YaneuraOuBook& book, std::string_view sfen) { return book_result(book.lookup_sfen(sfen)); }
YaneuraOuLookup lookup_position(const YaneuraOuBook& book, const PyBoard& board) {
  // The board's position is written as SFEN and takes the same route as lookup_sfen, so both
  // depend on the same text form.
  return book_result(book.lookup_sfen(board.position.to_sfen()));
}
// Accepts the same text and returns the same type as lookup_sfen, but calls the book's separate
// scan operation.
YaneuraOuLookup lookup_sfen_by_scan(const YaneuraOuBook& book, std::string_view sfen) {
  return book_result(book.lookup_sfen_by_scan(sfen));
}
std::string book_repr(const YaneuraOuBook& book) {
  // Only the name of the ordering's kind is shown; its row counts and SFENs are left to the
  // diagnostics.
  return format_text("YaneuraOuBook(ordering={})", kind_name(book.ordering()));
}

std::string_view entry_sfen(const YaneuraOuBookEntry& entry) { return entry.sfen; }
std::uint32_t entry_min_ply(const YaneuraOuBookEntry& entry) { return entry.min_ply; }
std::string_view entry_comment(const YaneuraOuBookEntry& entry) { return entry.comment; }
// Creating the Python list can fail, so this getter returns a Result where the plain field getters
// do not.
Result<Ref> entry_moves(const YaneuraOuBookEntry& entry) { return create_list(entry.moves); }
// Gives len(entry) in Python, which counts moves and needs no list to be built.
std::size_t entry_len(const YaneuraOuBookEntry& entry) { return entry.moves.size(); }
std::string entry_repr(const YaneuraOuBookEntry& entry) {
  // The SFEN goes through debug_quoted, while the moves appear only as a number: an entry with
  // three moves ends in moves=3.
  return format_text("YaneuraOuBookEntry(sfen={}, min_ply={}, moves={})", debug_quoted(entry.sfen),
                     entry.min_ply, entry.moves.size());
}

Move move_mv(const YaneuraOuBookMove& move) { return move.move; }
Move move_ponder(const YaneuraOuBookMove& move) { return move.ponder; }
std::optional<std::int32_t> move_score(const YaneuraOuBookMove& move) { return move.score; }
std::optional<std::uint32_t> move_depth(const YaneuraOuBookMove& move) { return move.depth; }
std::optional<std::uint64_t> move_count(const YaneuraOuBookMove& move) { return move.count; }
std::string_view move_comment(const YaneuraOuBookMove& move) { return move.comment; }
std::string move_repr(const YaneuraOuBookMove& move) {
  // Both moves are printed as USI text, and the three optional numbers go through optional_text,
  // so a missing score reads score=None.
  return format_text("YaneuraOuBookMove(move={}, ponder={}, score={}, depth={}, count={})", move.move.to_usi(),
                     move.ponder.to_usi(), optional_text(move.score), optional_text(move.depth),
                     optional_text(move.count));
}

std::string_view diagnostics_kind(const YaneuraOuBookDiagnostics& diagnostics) { return kind_name(diagnostics.ordering); }
std::optional<bool> diagnostics_complete(const YaneuraOuBookDiagnostics& diagnostics) {
  // get_if returns null when the variant holds another alternative, so completeness is reported
  // only for a sorted ordering and is None otherwise. None therefore differs from false, which is
  // a sorted ordering whose complete flag is not set.
  if (const auto* sorted = std::get_if<SortedOrdering>(&diagnostics.ordering)) return sorted->complete;
  return std::nullopt;
}
std::optional<std::uint64_t> diagnostics_checked_rows(const YaneuraOuBookDiagnostics& diagnostics) {
  // Sorted and unsorted orderings each carry their own row count, so both are tried before giving
  // None.
  if (const auto* sorted = std::get_if<SortedOrdering>(&diagnostics.ordering)) return sorted->checked_rows;
  if (const auto* unsorted = std::get_if<UnsortedOrdering>(&diagnostics.ordering)) return unsorted->checked_rows;
  return std::nullopt;
}
std::optional<std::uint64_t> diagnostics_line_number(const YaneuraOuBookDiagnostics& diagnostics) {
  // The line number and the two SFENs below belong to the unsorted alternative alone, so these
  // three properties are either all set or all None.
  if (const auto* unsorted = std::get_if<UnsortedOrdering>(&diagnostics.ordering)) return unsorted->line_number;
  return std::nullopt;
}
std::optional<std::string> diagnostics_previous_sfen(const YaneuraOuBookDiagnostics& diagnostics) {
  // The optional holds its own copy of the string, independent of the diagnostics object.
  if (const auto* unsorted = std::get_if<UnsortedOrdering>(&diagnostics.ordering)) return unsorted->previous_sfen;
  return std::nullopt;
}
std::optional<std::string> diagnostics_current_sfen(const YaneuraOuBookDiagnostics& diagnostics) {
  if (const auto* unsorted = std::get_if<UnsortedOrdering>(&diagnostics.ordering)) return unsorted->current_sfen;
  return std::nullopt;
}
std::string diagnostics_repr(const YaneuraOuBookDiagnostics& diagnostics) {
  // The quotation marks are part of the format text, and the kind name is inserted without
  // escaping.
  return format_text("YaneuraOuBookDiagnostics(kind=\"{}\")", kind_name(diagnostics.ordering));
}

}  // namespace

ClassRecord& PyClass<YaneuraOuBook>::record() {
  static ClassRecord record(ClassDef<YaneuraOuBook>()
                                .classmethod<"open($cls, path)", &open>()
                                .method<"validate_full($self)", &validate_full>()
                                .method<"diagnostics($self)", &diagnostics>()
                                .method<"lookup_sfen($self, sfen)", &lookup_sfen>()
                                .method<"lookup_position($self, board)", &lookup_position>()
                                .method<"lookup_sfen_by_scan($self, sfen)", &lookup_sfen_by_scan>()
                                .repr<&book_repr>()
                                .spec());
  return record;
}

ClassRecord& PyClass<YaneuraOuBookEntry>::record() {
  // No constructor is bound for entries; the lookups above return them.
  static ClassRecord record(ClassDef<YaneuraOuBookEntry>()
                                .property<"sfen", &entry_sfen>()
                                .property<"min_ply", &entry_min_ply>()
                                .property<"comment", &entry_comment>()
                                .property<"moves", &entry_moves>()
                                .len<&entry_len>()
                                .repr<&entry_repr>()
                                .spec());
  return record;
}

ClassRecord& PyClass<YaneuraOuBookMove>::record() {
  static ClassRecord record(ClassDef<YaneuraOuBookMove>()
                                .property<"mv", &move_mv>()
                                .property<"ponder", &move_ponder>()
                                .property<"score", &move_score>()
                                .property<"depth", &move_depth>()
                                .property<"count", &move_count>()
                                .property<"comment", &move_comment>()
                                .repr<&move_repr>()
                                .spec());
  return record;
}

ClassRecord& PyClass<YaneuraOuBookDiagnostics>::record() {
  // The kind property tells a caller which of the optional properties can hold a value.
  static ClassRecord record(ClassDef<YaneuraOuBookDiagnostics>()
                                .property<"kind", &diagnostics_kind>()
                                .property<"complete", &diagnostics_complete>()
                                .property<"checked_rows", &diagnostics_checked_rows>()
                                .property<"line_number", &diagnostics_line_number>()
                                .property<"previous_sfen", &diagnostics_previous_sfen>()
                                .property<"current_sfen", &diagnostics_current_sfen>()
                                .repr<&diagnostics_repr>()
                                .spec());
  return record;
}

}  // namespace tavlon::py
