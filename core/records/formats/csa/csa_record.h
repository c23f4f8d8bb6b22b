#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "records/formats/csa/csa_error.h"
#include "records/record.h"

namespace tavlon {

// Reads the first game of a CSA text: header, start position, main line with times, comments
// and evaluations, and its terminal. The sign of each move line must be the side to move's.
std::expected<Record, CsaError> from_csa_str(std::string_view text);

// The record's main line as CSA text, with no engine information and no variations; every
// move is replayed and must be legal.
std::expected<std::string, CsaError> to_csa(const Record& record);

}  // namespace tavlon
