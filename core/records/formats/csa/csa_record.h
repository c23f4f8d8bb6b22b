#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "board/position/position.h"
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

// The record's main line as CSA text, with no engine information and no variations; every
// move is replayed and must be legal.
std::expected<std::string, CsaError> to_csa(const Record& record);

}  // namespace tavlon
