#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/position/position.h"
#include "board/position/sfen_error.h"
#include "types/moves.h"
#include "types/text_form.h"

namespace tavlon {

// Why a USI position command was refused. Every message quotes the caller's whole text as
// passed in, before trimming and before the position keyword is removed.
class UsiPositionError {
 public:
  enum class Kind : uint8_t {
    Empty,              // nothing but white space
    SfenFieldsMissing,  // "sfen" followed by fewer than four tokens
    SfenInvalid,        // the SFEN after "sfen" does not parse
    TooFewTokens,       // no keyword and fewer than four tokens
    BareSfenInvalid,    // the SFEN without a keyword does not parse
    UnexpectedToken,    // a token after the position that is not "moves"
    InvalidMove,        // a move token that is not USI move text
    InvalidMoveValue,   // a special move, or one the position cannot widen
    IllegalMove,        // a move the position does not allow
  };

  Kind kind() const { return kind_; }
  // The caller's whole text.
  const std::string& text() const { return text_; }
  // The SFEN failure; present exactly for SfenInvalid and BareSfenInvalid.
  const std::optional<SfenError>& sfen_error() const { return sfen_error_; }
  // The offending move token (InvalidMove, InvalidMoveValue, IllegalMove).
  const std::string& move_token() const { return move_token_; }

  friend bool operator==(const UsiPositionError&, const UsiPositionError&) = default;

 private:
  // Only the parser builds these, so each kind carries exactly the data its message needs.
  friend struct UsiPositionParts;
  UsiPositionError(Kind kind, std::string_view text) : kind_(kind), text_(text) {}
  UsiPositionError(Kind kind, std::string_view text, SfenError sfen_error)
      : kind_(kind), text_(text), sfen_error_(std::move(sfen_error)) {}
  UsiPositionError(Kind kind, std::string_view text, std::string_view move_token)
      : kind_(kind), text_(text), move_token_(move_token) {}

  Kind kind_;
  std::string text_;
  std::optional<SfenError> sfen_error_;
  std::string move_token_;
};

// The message, such as "illegal move '2g2f+' in USI position: startpos moves 2g2f+".
std::string to_string(const UsiPositionError& error);

struct UsiPositionResult;

// The parts of a USI position command: the start SFEN (the standard start SFEN for startpos,
// else the four SFEN tokens as written), the moves as read, and the SFEN of the final position.
struct UsiPositionParts {
  std::string initial_sfen;
  std::vector<Move> moves;
  std::string final_sfen;

  // Reads "position startpos moves 7g7f ..." or "sfen <board> <turn> <hand> <ply> moves ..." or a
  // bare SFEN, with or without the leading "position ", and plays every move after testing it
  // for legality.
  static std::expected<UsiPositionResult, UsiPositionError> parse(std::string_view text);

  friend bool operator==(const UsiPositionParts&, const UsiPositionParts&) = default;
};

// The final position, whose state stack holds the start as its root and one state per move,
// and the parts of the command.
struct UsiPositionResult {
  Position position;
  UsiPositionParts parts;
};

}  // namespace tavlon

template <>
struct std::formatter<tavlon::UsiPositionError> : tavlon::ValueFormatter<tavlon::UsiPositionError> {};
