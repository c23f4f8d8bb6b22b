#include "records/formats/kif/text_record_error.h"

#include <format>

namespace tavlon {

std::string TextRecordError::message(std::string_view format) const {
  switch (kind) {
    case Kind::Sfen: return std::format("failed to parse SFEN: {}", sfen ? to_string(*sfen) : std::string());
    case Kind::InvalidLine: return std::format("invalid {} line: {}", format, text);
    case Kind::InvalidMove: return std::format("invalid {} move: {}", format, text);
    case Kind::IllegalMove: return std::format("illegal move at index {}", index);
  }
  return {};
}

}  // namespace tavlon
