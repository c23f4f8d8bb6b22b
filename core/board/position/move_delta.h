#pragma once

#include <cstdint>
#include <optional>

#include "types/color.h"
#include "types/piece.h"
#include "types/square.h"

namespace tavlon {

// What a move changed on the board, as do_move_with_delta reports it.
struct MoveDelta {
  enum class Kind : uint8_t { Drop, Board };

  struct Capture {
    // As it stood: colour and promotion kept.
    Piece piece = NO_PIECE;
    // The mover's count of the captured piece's unpromoted kind before the capture (0 for a king).
    uint32_t hand_count_before = 0;

    friend bool operator==(const Capture&, const Capture&) = default;
  };

  Kind kind = Kind::Board;
  Color color = BLACK;
  // Drop: the dropped type and the mover's count of it before the drop.
  PieceType piece_type = NO_PIECE_TYPE;
  uint32_t hand_count_before = 0;
  // Board move: the origin and the piece on it before, the piece on the destination after.
  Square from = SQ_NONE;
  Piece moved_piece_before = NO_PIECE;
  Piece moved_piece_after = NO_PIECE;
  Square to = SQ_NONE;
  std::optional<Capture> captured;

  friend bool operator==(const MoveDelta&, const MoveDelta&) = default;
};

}  // namespace tavlon
