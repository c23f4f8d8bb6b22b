#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "board/position/sfen_error.h"
#include "records/record_error.h"
#include "types/text_form.h"

namespace tavlon {

// Why a CSA text could not be read or a record could not be written as one.
class CsaError {
 public:
  enum class Kind : uint8_t { Sfen, InvalidLine, InvalidBoardLine, InvalidMoveLine, IllegalMove };

  static CsaError sfen(SfenError error);
  static CsaError invalid_line(std::string text) { return CsaError(Kind::InvalidLine, std::move(text)); }
  static CsaError invalid_board_line(std::string text) { return CsaError(Kind::InvalidBoardLine, std::move(text)); }
  static CsaError invalid_move_line(std::string text) { return CsaError(Kind::InvalidMoveLine, std::move(text)); }
  // The 0-based index of the move among the main line's moves.
  static CsaError illegal_move(uint64_t index) {
    CsaError error(Kind::IllegalMove, {});
    error.index_ = index;
    return error;
  }

  Kind kind() const { return kind_; }
  // The line or description of the three line kinds.
  const std::string& text() const { return text_; }
  uint64_t index() const { return index_; }
  const std::optional<SfenError>& sfen_error() const { return sfen_error_; }

  friend bool operator==(const CsaError&, const CsaError&) = default;

 private:
  CsaError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
  uint64_t index_ = 0;
  std::optional<SfenError> sfen_error_;
};

// A move the replay refused: IllegalMove with the move's index, or the record error's message.
CsaError csa_move_error(const RecordError& error, uint64_t index);

// The message, such as "invalid CSA move line: +7776".
std::string to_string(const CsaError& error);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::CsaError> : tavlon::ValueFormatter<tavlon::CsaError> {};
