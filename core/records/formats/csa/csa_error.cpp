#include "records/formats/csa/csa_error.h"

#include "types/text_form.h"

namespace tavlon {

CsaError CsaError::sfen(SfenError error) {
  CsaError result(Kind::Sfen, {});
  result.sfen_error_ = std::move(error);
  return result;
}

CsaError csa_move_error(const RecordError& error, uint64_t index) {
  if (error.kind() == RecordError::Kind::IllegalMove) return CsaError::illegal_move(index);
  return CsaError::invalid_line(to_string(error));
}

std::string to_string(const CsaError& error) {
  using Kind = CsaError::Kind;
  switch (error.kind()) {
    case Kind::Sfen: return format_text("failed to parse SFEN: {}", *error.sfen_error());
    case Kind::InvalidLine: return format_text("invalid CSA line: {}", error.text());
    case Kind::InvalidBoardLine: return format_text("invalid CSA board line: {}", error.text());
    case Kind::InvalidMoveLine: return format_text("invalid CSA move line: {}", error.text());
    case Kind::IllegalMove: return format_text("illegal move at index {}", error.index());
  }
  return "";
}

}  // namespace tavlon
