#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "board/position/position.h"
#include "board/position/position_state.h"
#include "records/formats/csa/csa_error.h"
#include "records/record.h"

namespace tavlon {

// Reads the first game of a CSA text: header, start position, main line with times, comments
// and evaluations, and its terminal. The sign of each move line must be the side to move's.
std::expected<Record, CsaError> from_csa_str(std::string_view text);

// What a caller sees of the main line while the reader makes it: `trying` with the position
// before each move the reader is about to append, `appended` with that move's node once the
// record holds it. Only the last move tried can be refused; it then ends the read.
class CsaMoveHook {
 public:
  virtual void trying(const Position& before) = 0;
  virtual void appended(const RecordNode& node) = 0;

 protected:
  ~CsaMoveHook() = default;
};

// from_csa_str, telling `hook` (when not null) of each move: the positions of the main line
// without a second replay of the record.
std::expected<Record, CsaError> from_csa_str_hooked(std::string_view text, CsaMoveHook* hook);

// The main line a CSA text's moves are read into: a record's, or a caller's own replay. The
// reader starts it once, at the text's start position, then appends each move (refused as the
// record editor refuses it: IllegalMove, PlyOverflow) and at most one terminal. A line that keeps
// no annotations is handed empty ones: the times, comments and evaluations are passed over unread.
class CsaLine {
 public:
  virtual void start(PositionState start) = 0;
  virtual const Position& position() const = 0;
  virtual bool keeps_annotations() const = 0;
  virtual std::expected<void, RecordError> append_move(Move32 move, NodeAnnotation&& annotation) = 0;
  virtual std::expected<void, RecordError> append_terminal(AnnotatedSpecial terminal) = 0;

 protected:
  ~CsaLine() = default;
};

// The first game of a CSA text read into `line` as from_csa_str reads it into a record, with
// the same errors; its names, comments and header fields are read but not kept.
std::expected<void, CsaError> read_csa_main_line(std::string_view text, CsaLine& line);

// The record's main line as CSA text, with no engine information and no variations; every
// move is replayed and must be legal.
std::expected<std::string, CsaError> to_csa(const Record& record);

}  // namespace tavlon
