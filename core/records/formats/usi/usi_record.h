#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "board/position/sfen_error.h"
#include "records/record.h"
#include "records/record_error.h"
#include "types/text_form.h"

namespace tavlon {

// Why a record could not be read from, or written as, a USI position command. Indexes count
// the tokens after "moves" from 0.
class UsiRecordError {
 public:
  enum class Kind : uint8_t {
    Empty,
    InvalidTokenSequence,
    InvalidSfen,
    InvalidMoveToken,
    SpecialTokenInStrictMode,
    MoveAfterTerminal,
    Record,
  };

  static UsiRecordError empty() { return UsiRecordError(Kind::Empty); }
  static UsiRecordError invalid_token_sequence(std::string_view text);
  static UsiRecordError invalid_sfen(SfenError error);
  static UsiRecordError at_token(Kind kind, uint64_t index, std::string_view token);
  static UsiRecordError record(RecordError error);

  Kind kind() const { return kind_; }
  uint64_t index() const { return index_; }
  // The command text of InvalidTokenSequence, the token of the indexed kinds.
  const std::string& text() const { return text_; }
  const std::optional<SfenError>& sfen_error() const { return sfen_error_; }
  const std::optional<RecordError>& record_error() const { return record_error_; }

  friend bool operator==(const UsiRecordError&, const UsiRecordError&) = default;

 private:
  explicit UsiRecordError(Kind kind) : kind_(kind) {}

  Kind kind_;
  uint64_t index_ = 0;
  std::string text_;
  std::optional<SfenError> sfen_error_;
  std::optional<RecordError> record_error_;
};

// The message, such as "invalid move token at index 0: 0000".
std::string to_string(const UsiRecordError& error);

// The main line as "position startpos moves ..." (or "position sfen ..."), every move tested on
// a replay; with the flag, the terminal as a USI token after the moves.
std::expected<std::string, UsiRecordError> record_to_usi_position(const Record& record, bool include_special_tokens);

// A record whose main line is the command's moves, built through the record editor; a special
// token, where allowed, ends it as its terminal.
std::expected<Record, UsiRecordError> record_from_usi_position(std::string_view text, bool allow_special_tokens);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::UsiRecordError> : tavlon::ValueFormatter<tavlon::UsiRecordError> {};
