#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/position/sfen_error.h"

namespace tavlon {

// What went wrong while reading or writing a KIF or KI2 text. Both formats share the
// alternatives; only the format word in the messages differs (KifError, Ki2Error).
struct TextRecordError {
  enum class Kind : uint8_t { Sfen, InvalidLine, InvalidMove, IllegalMove };

  Kind kind = Kind::InvalidLine;
  // The line or description (InvalidLine, InvalidMove).
  std::string text;
  // The 0-based index of the move on the main line (IllegalMove).
  uint64_t index = 0;
  // The start position's failure (Sfen).
  std::optional<SfenError> sfen;

  friend bool operator==(const TextRecordError&, const TextRecordError&) = default;

 protected:
  // "failed to parse SFEN: {}", "invalid {format} line: {}", "invalid {format} move: {}",
  // "illegal move at index {}".
  std::string message(std::string_view format) const;
};

struct KifError : TextRecordError {
  static KifError sfen_error(SfenError error) { return {{Kind::Sfen, {}, 0, std::move(error)}}; }
  static KifError invalid_line(std::string_view text) { return {{Kind::InvalidLine, std::string(text), 0, {}}}; }
  static KifError invalid_move(std::string_view text) { return {{Kind::InvalidMove, std::string(text), 0, {}}}; }
  static KifError illegal_move(uint64_t index) { return {{Kind::IllegalMove, {}, index, {}}}; }

  std::string message() const { return TextRecordError::message("KIF"); }
};

struct Ki2Error : TextRecordError {
  static Ki2Error sfen_error(SfenError error) { return {{Kind::Sfen, {}, 0, std::move(error)}}; }
  static Ki2Error invalid_line(std::string_view text) { return {{Kind::InvalidLine, std::string(text), 0, {}}}; }
  static Ki2Error invalid_move(std::string_view text) { return {{Kind::InvalidMove, std::string(text), 0, {}}}; }
  static Ki2Error illegal_move(uint64_t index) { return {{Kind::IllegalMove, {}, index, {}}}; }

  std::string message() const { return TextRecordError::message("KI2"); }
};

inline std::string to_string(const KifError& error) { return error.message(); }
inline std::string to_string(const Ki2Error& error) { return error.message(); }

}  // namespace tavlon
