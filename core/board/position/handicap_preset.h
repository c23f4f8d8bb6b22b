#pragma once

#include <cstdint>
#include <string_view>

#include "board/position/position_state.h"

namespace tavlon {

inline constexpr std::string_view START_SFEN =
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// The standard start positions, in the order whose ids the record writers use to pick their
// format's handicap name.
enum class HandicapPreset : uint8_t {
  Even, EmptyBoard, Lance, RightLance, Bishop, Rook, RookLance, TwoPieces, ThreePieces, FourPieces,
  FivePieces, LeftFivePieces, SixPieces, EightPieces, TenPieces, SevenLeft, SevenRight, None,
};

// Which preset a position is: its board, hands and side to move, whatever its move number (no
// record format keeps a start's move number); None for anything else.
HandicapPreset handicap_preset_of(const PositionState& position);

// The SFEN text of a preset; empty for None.
std::string_view handicap_preset_sfen(HandicapPreset preset);

}  // namespace tavlon
