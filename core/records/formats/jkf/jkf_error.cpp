#include "records/formats/jkf/jkf_error.h"

#include "types/text_form.h"

namespace tavlon {

JkfError JkfError::sfen(SfenError error) {
  JkfError result(Kind::Sfen, {});
  result.sfen_error_ = std::move(error);
  return result;
}

JkfError JkfError::record_construction(RecordError error) {
  JkfError result(Kind::RecordConstruction, {});
  result.record_error_ = std::move(error);
  return result;
}

std::string to_string(const JkfError& error) {
  using Kind = JkfError::Kind;
  switch (error.kind()) {
    case Kind::Sfen: return format_text("failed to parse SFEN: {}", *error.sfen_error());
    case Kind::InvalidStructure: return format_text("invalid JKF structure: {}", error.text());
    case Kind::UnsupportedPreset: return format_text("unsupported JKF preset: {}", error.text());
    case Kind::InvalidMove: return format_text("invalid move: {}", error.text());
    case Kind::IllegalMove: return format_text("illegal move at index {}", error.index());
    case Kind::RecordConstruction: return format_text("record construction failed: {}", *error.record_error());
    case Kind::JsonSerialization: return format_text("json serialization failed: {}", error.text());
  }
  return "";
}

}  // namespace tavlon
