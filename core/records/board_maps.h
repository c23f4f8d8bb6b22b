#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavlon {

// One occupied square of a start position described piece by piece: a CSA piece code such as
// "FU" or "RY" and a sign, '-' for a White piece and anything else (normally '+') for Black.
struct CsaBoardPiece {
  std::string code;
  char sign = '+';

  friend bool operator==(const CsaBoardPiece&, const CsaBoardPiece&) = default;
};

// Squares keyed by (file, rank), both 1-9; rank 1 is the top row (White's camp). A square
// without an entry is empty.
using CsaBoardMap = std::map<std::pair<uint8_t, uint8_t>, CsaBoardPiece>;
// One side's held pieces by CSA code; only FU KY KE GI KI KA HI are read.
using CsaHandCounts = std::map<std::string, uint8_t, std::less<>>;
// Both sides' held pieces keyed by '+' (Black) and '-' (White); both must be present.
using CsaHandMap = std::map<char, CsaHandCounts>;

// The SFEN piece text of a CSA code ("RY" with '-' gives "+r"); nothing for any text that is
// not exactly one of the fourteen codes.
std::optional<std::string> csa_code_to_sfen(std::string_view code, char sign);

// The SFEN board field, rank 1 first and file 9 first in each rank; fails with
// "unknown piece code: {}" naming the first code that is no piece.
std::expected<std::string, std::string> sfen_board_from_map(const CsaBoardMap& board);

// The SFEN hands field, Black then White, each in the order P L N S G B R ("2PRs"); "-" when
// both are empty; fails with "hand counts missing side" when either side is absent.
std::expected<std::string, std::string> sfen_hands_from_map(const CsaHandMap& hands);

}  // namespace tavlon
