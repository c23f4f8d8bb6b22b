#include "records/formats/jkf/jkf_error.h"

#include <format>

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
    case Kind::Sfen: return std::format("failed to parse SFEN: {}", *error.sfen_error());
    case Kind::InvalidStructure: return std::format("invalid JKF structure: {}", error.text());
    case Kind::UnsupportedPreset: return std::format("unsupported JKF preset: {}", error.text());
    case Kind::InvalidMove: return std::format("invalid move: {}", error.text());
    case Kind::IllegalMove: return std::format("illegal move at index {}", error.index());
    case Kind::RecordConstruction: return std::format("record construction failed: {}", *error.record_error());
    case Kind::JsonSerialization: return std::format("json serialization failed: {}", error.text());
  }
  return "";
}

}  // namespace tavlon
