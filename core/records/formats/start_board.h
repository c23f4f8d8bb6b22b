#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "board/position/position_state.h"
#include "board/position/sfen_error.h"
#include "types/color.h"
#include "types/piece.h"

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

// Why maps make no start position: a text to report ("unknown piece code: XY", "hand counts
// missing side") or a hand count past its field, as the SFEN parser reports it.
using StartMapError = std::variant<std::string, SfenError>;

// The text a start reports for a code that names no piece: "unknown piece code: XY".
std::string unknown_piece_code_message(std::string_view code);

// The start position at ply 1 that a board diagram or CSA position lines describe: the board
// map's pieces, both hands and the side to move. Board codes are checked first, then the hands,
// Black's before White's, each pawn first and rook last.
std::expected<PositionState, StartMapError> start_from_maps(const CsaBoardMap& board, const CsaHandMap& hands,
                                                            Color side_to_move);

// Adds held pieces to a start being built; a total past the kind's field fails as the SFEN
// parser's InvalidHandCount does for the same count.
std::expected<void, SfenError> add_start_hand(PositionState& start, Color color, PieceType type, uint64_t count);

}  // namespace tavlon
