#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "records/formats/csa/csa_error.h"
#include "types/game_result.h"

namespace tavlon {

// What a CSA text's main line came to, read without its record.
struct CsaHcpeLine {
  std::size_t moves = 0;
  // The terminal's result; Invalid without one, as Record::result gives it.
  GameResult result = GameResult::Invalid;
  // Whether the rows were appended: false when not asked for, when the game has no outcome a row
  // holds, or when a position cannot be encoded (collect_hcpe_rows' failures).
  bool rows = false;
};

// Reads a CSA text as from_csa_str does, with its errors, and when `with_rows` appends to `out`
// the 38-byte rows collect_hcpe_rows gives for that record. No record is built: the main line is
// replayed on one position and its rows written straight into `out`, which is left as it was
// unless they are all made.
std::expected<CsaHcpeLine, CsaError> append_csa_hcpe_rows(std::string_view text, bool with_rows, std::string& out);

}  // namespace tavlon
