/*
 * Exposes position validation results to Python as two classes, one for a single issue and one for
 * the report that collects them. The small free functions compute property values, texts and
 * lengths, and the two record() functions bind them into class definitions. An issue carries
 * different details depending on its kind, so the detail getters check the kind before they touch
 * the matching accessor.
 */
#include "classes/validation.h"

#include "binding/class_def.h"
#include "binding/compare.h"
#include "classes/pieces.h"
#include "types/text_form.h"

#include <optional>
#include <string>

namespace tavlon::py {
namespace {

using Kind = ValidationIssue::Kind;

std::string_view issue_kind(const ValidationIssue& issue) { return kind_name(issue.kind()); }

// Only the king and double pawn kinds are asked for a color; the others give nothing. A new kind
// that carries a color must be added to this test.
std::optional<Color> issue_color(const ValidationIssue& issue) {
  const Kind kind = issue.kind();
  if (kind == Kind::NoKing || kind == Kind::TwoKings || kind == Kind::DoublePawn) return issue.color();
  return std::nullopt;
}

std::optional<std::uint32_t> issue_count(const ValidationIssue& issue) {
  if (issue.kind() != Kind::InvalidHandCount) return std::nullopt;
  return issue.count();
}

std::optional<Square> issue_square(const ValidationIssue& issue) {
  if (issue.kind() != Kind::InvalidPlacement) return std::nullopt;
  return issue.square();
}

std::optional<std::string> issue_file_usi(const ValidationIssue& issue) {
  if (issue.kind() != Kind::DoublePawn) return std::nullopt;
  // The file is a zero-based index, so 0 becomes "1" and 8 becomes "9".
  return std::string(1, static_cast<char>('1' + issue.file()));
}

std::optional<PieceType> issue_piece_type(const ValidationIssue& issue) {
  if (issue.kind() == Kind::InvalidPlacement) return issue.piece_type();
  if (issue.kind() == Kind::InvalidHandCount) {
    // A hand piece index at or past HAND_PIECE_NB is not passed to to_piece_type; it gives
    // NO_PIECE_TYPE, a value, unlike the empty result for kinds without a piece.
    return issue.hand_piece() < HAND_PIECE_NB ? to_piece_type(issue.hand_piece()) : NO_PIECE_TYPE;
  }
  return std::nullopt;
}

std::string issue_message(const ValidationIssue& issue) { return to_string(issue); }

// The message in double quotes; the texts hold only letters, digits, spaces and punctuation
// that need no escape.
std::string issue_repr(const ValidationIssue& issue) {
  return format_text("ValidationIssue(kind='{}', message=\"{}\")", kind_name(issue.kind()), to_string(issue));
}

Result<Ref> report_issues(const ValidationReport& report) { return create_list(report.issues); }
bool report_is_valid(const ValidationReport& report) { return report.issues.empty(); }
// Python takes an object's truth from its length when the class has no __bool__, so a report
// without issues counts as false although is_valid() is true.
std::size_t report_length(const ValidationReport& report) { return report.issues.size(); }

std::string report_repr(const ValidationReport& report) {
  return format_text("ValidationReport(is_valid={}, issue_count={})", report.issues.empty(), report.issues.size());
}

}  // namespace

ClassRecord& PyClass<ValidationIssue>::record() {
  // The function-local static is built on the first call and the same record is returned
  // afterwards. The message property and str() share issue_message, so their texts cannot drift
  // apart.
  static ClassRecord record(ClassDef<ValidationIssue>()
                                .property<"kind", &issue_kind>()
                                .property<"color", &issue_color>()
                                .property<"count", &issue_count>()
                                .property<"square", &issue_square>()
                                .property<"file_usi", &issue_file_usi>()
                                .property<"piece_type", &issue_piece_type>()
                                .property<"message", &issue_message>()
                                .str<&issue_message>()
                                .repr<&issue_repr>()
                                .richcompare<&compare_with_own_class<ValidationIssue>>()
                                .spec());
  return record;
}

ClassRecord& PyClass<ValidationReport>::record() {
  // Comparison rests on the report's defaulted operator==, which compares the issue vectors.
  static ClassRecord record(ClassDef<ValidationReport>()
                                .property<"issues", &report_issues>()
                                .method<"is_valid($self)", &report_is_valid>()
                                .len<&report_length>()
                                .repr<&report_repr>()
                                .richcompare<&compare_with_own_class<ValidationReport>>()
                                .spec());
  return record;
}

}  // namespace tavlon::py
