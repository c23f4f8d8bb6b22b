#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "records/formats/csa/csa_error.h"
#include "records/record.h"
#include "training/row_skip.h"
#include "training/rows.h"

namespace tavlon {

// A CSA text's record and its hcpe rows, or why it has none, as hcpe_command_rows gives them for
// that record: made while the reader replays the main line, which spares the rows a replay of
// their own.
struct CsaHcpeRows {
  Record record;
  std::expected<std::vector<HcpeRow>, RowSkip> rows;
};

// from_csa_str's record, or its error, with the rows.
std::expected<CsaHcpeRows, CsaError> read_csa_hcpe_rows(std::string_view text);

}  // namespace tavlon
