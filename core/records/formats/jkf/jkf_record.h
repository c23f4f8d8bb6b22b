#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "records/formats/jkf/jkf_error.h"
#include "records/record.h"

namespace tavlon {

// Reads a JKF text: header, start position, every move with its comments and time, forks as
// variations and terminal entries; each move is tested on the replayed position.
std::expected<Record, JkfError> from_jkf_str(std::string_view text);

// The record as compact JKF text with byte-sorted keys, variations written as forks; every move
// is replayed and must be legal. No engine information is written.
std::expected<std::string, JkfError> to_jkf(const Record& record);

}  // namespace tavlon
