#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "board/codecs/bit_io.h"
#include "board/position/position.h"

namespace tavlon {

// The HuffmanCodedPos of a position kept up to date along the moves played from it: a move
// rewrites the codes of the squares and the hand it changes, and the bits after them shift,
// instead of the whole board being encoded again. Legal moves keep both kings and the piece set,
// so a position that has the encoding gives positions that have it.
class HcpTracker {
 public:
  // Nothing when the position has no HuffmanCodedPos.
  static std::optional<HcpTracker> of(const Position& position);

  PositionBytes bytes() const;

  // The position after `move`, given that position, and the pieces the move took from its origin
  // (NO_PIECE for a drop) and from its destination. False, the tracker then unusable, when the
  // move took a king: that position has no encoding.
  bool play(const Position& after, Move32 move, Piece moved, Piece captured);

 private:
  // 256 bits and room for a drop's code, written before its hand code is taken out (five
  // words), then zero words that a splice reads and writes past them.
  using Words = std::array<uint64_t, 11>;

  HcpTracker() = default;

  void splice(uint32_t at, uint32_t old_length, BitCode code);
  void set_square(Square sq, Piece piece);
  // The bit where the hand codes of `c` and `kind` begin.
  uint32_t hand_offset(Color c, HandPiece kind) const;

  Words words_{};
  // The bit where the code of `sq` begins.
  uint32_t square_offset(Square sq) const;

  // Each square's code length; a king's square has none (the header holds it). Eight squares
  // more, always 0, so that the lengths are summed eight at a time.
  std::array<uint8_t, SQ_NB + 7> lengths_{};
  uint32_t board_bits_ = 0;
  std::array<std::array<uint8_t, HAND_PIECE_NB>, COLOR_NB> hands_{};
};

}  // namespace tavlon
