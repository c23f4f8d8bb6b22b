/*
 * Implements the Python class SpecialMoveEntry, a record's terminal with its annotation. Both ways
 * of making one, the constructor with a kind name and from_result with only a game result, end in
 * special_entry, which fills the AnnotatedSpecial. Afterwards raw, comment and time_ms can be
 * changed, but kind, unknown_name and result have no setters, so a different ending needs a new
 * entry.
 */
#include "classes/records/special_move_entry.h"

#include "binding/class_def.h"
#include "classes/enums.h"
#include "classes/records/annotation_members.h"
#include "classes/records/optional_repr.h"
#include "records/special_move.h"
#include "types/text_form.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavlon::py {
namespace {

// The kind named in any ASCII letter case; UNKNOWN takes `unknown_name`, or its own name.
Result<SpecialMoveKind> kind_named(std::string_view text, std::optional<std::string> unknown_name) {
  // The view cannot be changed, so a copy is converted. Only the bytes a to z are shifted, as in
  // 'u' - 'a' + 'A' = 'U'; the locale has no influence and bytes of non-ASCII characters stay as
  // they are.
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const std::optional<SpecialKind> kind = special_kind_from_member_name(upper);
  // The message shows the upper-case form that was looked up, not the caller's spelling.
  if (!kind) return fail(PyExc_ValueError, format_text("invalid SpecialMove kind: {}", upper));
  // "unknown" without unknown_name gives a kind named "UNKNOWN"; with unknown_name="X" it is named
  // "X". For other kinds unknown_name is ignored without an error.
  if (*kind == SpecialKind::Unknown) return SpecialMoveKind::unknown(unknown_name.value_or(std::move(upper)));
  return SpecialMoveKind(*kind);
}

// Joins the parts without checking that kind and result fit together; the constructor passes on
// whatever pair the caller chose.
AnnotatedSpecial special_entry(SpecialMoveKind kind, GameResult result, std::optional<std::string> comment,
                               std::optional<uint32_t> time_ms, std::optional<std::string> raw) {
  AnnotatedSpecial entry{SpecialMove{std::move(raw), std::move(kind), result}, {}};
  // The annotation starts empty, so what is not given here, such as engine data, stays unset.
  entry.annotation.comment = std::move(comment);
  set_annotation_time_ms(entry.annotation, time_ms);
  return entry;
}

// The result is read after the other arguments and before the kind, with its own messages.
Result<AnnotatedSpecial> make_special_entry(std::string_view kind, PyObject* result,
                                            std::optional<std::string> unknown_name,
                                            std::optional<std::string> comment, std::optional<uint32_t> time_ms,
                                            std::optional<std::string> raw) {
  Result<GameResult> read_result = extract_game_result(result);
  if (!read_result) return std::unexpected(std::move(read_result.error()));
  Result<SpecialMoveKind> read_kind = kind_named(kind, std::move(unknown_name));
  if (!read_kind) return std::unexpected(std::move(read_kind.error()));
  return special_entry(std::move(*read_kind), *read_result, std::move(comment), time_ms, std::move(raw));
}

// The kind follows from the result through result_to_special_kind, so the caller names no kind and
// the two agree by construction.
Result<AnnotatedSpecial> from_result(PyObject* result, std::optional<uint32_t> time_ms,
                                     std::optional<std::string> comment, std::optional<std::string> raw) {
  // The lambda moves from the captured arguments, which is fine because transform calls it at most
  // once, and not at all when the result cannot be read.
  return extract_game_result(result).transform([&](GameResult read) {
    return special_entry(result_to_special_kind(read), read, std::move(comment), time_ms, std::move(raw));
  });
}

// Gives the name of the tag alone. For an unknown kind the name the caller supplied is read
// through unknown_name.
std::string_view kind_name(const AnnotatedSpecial& entry) { return member_name(entry.special.kind.tag); }

std::optional<std::string> unknown_kind_name(const AnnotatedSpecial& entry) {
  // The test on the tag keeps the name field of other kinds from showing up as an unknown name.
  if (entry.special.kind.tag != SpecialKind::Unknown) return std::nullopt;
  return entry.special.kind.name;
}

GameResult entry_result(const AnnotatedSpecial& entry) { return entry.special.result; }
std::optional<std::string> raw_text(const AnnotatedSpecial& entry) { return entry.special.raw; }
// Passing None clears the raw text; kind and result are not read again from the new text.
void set_raw(AnnotatedSpecial& entry, std::optional<std::string> text) { entry.special.raw = std::move(text); }

// Leaves out comment, raw and the unknown name, so two entries that differ can print the same.
std::string special_entry_repr(const AnnotatedSpecial& entry) {
  return format_text("SpecialMoveEntry(kind={}, result={}, time_ms={})", kind_name(entry),
                     member_name(entry.special.result), optional_repr(time_in_milliseconds(entry.annotation.time)));
}

}  // namespace

ClassRecord& PyClass<AnnotatedSpecial>::record() {
  // The static is built on the first call and the same record is returned from then on, giving the
  // class a single definition.
  static ClassRecord record(
      ClassDef<AnnotatedSpecial>()
          .constructor<"SpecialMoveEntry(kind, result, unknown_name=None, comment=None, time_ms=None, raw=None)",
                       &make_special_entry>()
          .classmethod<"from_result($cls, result, time_ms=None, comment=None, raw=None)", &from_result>()
          .property<"kind", &kind_name>()
          .property<"unknown_name", &unknown_kind_name>()
          .property<"result", &entry_result>()
          .property<"raw", &raw_text, &set_raw>()
          .property<"comment", &entry_comment<AnnotatedSpecial>, &set_entry_comment<AnnotatedSpecial>>()
          .property<"time_ms", &entry_time_ms<AnnotatedSpecial>, &set_entry_time_ms<AnnotatedSpecial>>()
          .repr<&special_entry_repr>()
          .spec());
  return record;
}

}  // namespace tavlon::py
