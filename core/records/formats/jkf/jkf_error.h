#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "board/position/sfen_error.h"
#include "records/record_error.h"
#include "types/text_form.h"

namespace tavlon {

// Why a JKF text could not be read or a record could not be written as one.
class JkfError {
 public:
  enum class Kind : uint8_t {
    Sfen, InvalidStructure, UnsupportedPreset, InvalidMove, IllegalMove, RecordConstruction, JsonSerialization,
  };

  static JkfError sfen(SfenError error);
  static JkfError invalid_structure(std::string text) { return JkfError(Kind::InvalidStructure, std::move(text)); }
  static JkfError unsupported_preset(std::string name) { return JkfError(Kind::UnsupportedPreset, std::move(name)); }
  static JkfError invalid_move(std::string text) { return JkfError(Kind::InvalidMove, std::move(text)); }
  // The 0-based index of the entry in its own array (reader) or of the move on the main line
  // (writer).
  static JkfError illegal_move(uint64_t index) {
    JkfError error(Kind::IllegalMove, {});
    error.index_ = index;
    return error;
  }
  static JkfError record_construction(RecordError error);
  // The JSON facility's description, with its position when it has one.
  static JkfError json_serialization(std::string text) { return JkfError(Kind::JsonSerialization, std::move(text)); }

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  uint64_t index() const { return index_; }
  const std::optional<SfenError>& sfen_error() const { return sfen_error_; }
  const std::optional<RecordError>& record_error() const { return record_error_; }

  friend bool operator==(const JkfError&, const JkfError&) = default;

 private:
  JkfError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
  uint64_t index_ = 0;
  std::optional<SfenError> sfen_error_;
  std::optional<RecordError> record_error_;
};

// The message, such as "invalid JKF structure: moves must be an array".
std::string to_string(const JkfError& error);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::JkfError> : tavlon::ValueFormatter<tavlon::JkfError> {};
