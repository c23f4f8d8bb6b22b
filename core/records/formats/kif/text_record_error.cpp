/*
 * Turns a failure into readable text according to its kind, with the format word passed in by
 * KifError or Ki2Error.
 */
#include "records/formats/kif/text_record_error.h"

#include "types/text_form.h"

namespace tavlon {

std::string TextRecordError::message(std::string_view format) const {
  switch (kind) {
    case Kind::Sfen: return format_text("failed to parse SFEN: {}", sfen ? to_string(*sfen) : std::string());
    case Kind::InvalidLine: return format_text("invalid {} line: {}", format, text);
    case Kind::InvalidMove: return format_text("invalid {} move: {}", format, text);
    case Kind::IllegalMove: return format_text("illegal move at index {}", index);
  }
  // Reached only when kind holds a value outside the enum.
  return {};
}

}  // namespace tavlon
