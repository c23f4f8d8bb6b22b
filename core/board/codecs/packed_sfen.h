#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "board/codecs/bit_io.h"
#include "board/position/position.h"
#include "board/codecs/position_codec.h"
#include "types/text_form.h"

namespace tavlon {

// Why 32 bytes are not a packed position. The bit strings leave no code unmatched, so
// InvalidPieceCode is never produced; InvalidHandCount refuses more pieces of a kind in one hand
// than its field of the Hand word holds.
class PackedSfenError {
 public:
  enum class Kind : uint8_t { InvalidCursor, InvalidPieceCode, InvalidHandCount };

  static PackedSfenError invalid_cursor() { return PackedSfenError(Kind::InvalidCursor); }
  static PackedSfenError invalid_piece_code() { return PackedSfenError(Kind::InvalidPieceCode); }
  static PackedSfenError invalid_hand_count(PieceType pt, uint32_t count) {
    PackedSfenError error(Kind::InvalidHandCount);
    error.piece_ = pt;
    error.count_ = count;
    return error;
  }

  Kind kind() const { return kind_; }
  PieceType piece() const { return piece_; }
  uint32_t count() const { return count_; }

  friend bool operator==(const PackedSfenError&, const PackedSfenError&) = default;

 private:
  explicit PackedSfenError(Kind kind) : kind_(kind) {}

  Kind kind_;
  PieceType piece_ = NO_PIECE_TYPE;
  uint32_t count_ = 0;
};

// "InvalidCursor", "InvalidPieceCode", or "invalid hand count for PieceType(1): 32".
std::string to_string(const PackedSfenError& error);

// The 32-byte packed position (the YaneuraOu PackedSfen layout). Positions that need more than
// 256 bits are refused.
std::expected<PositionBytes, PositionEncodeError> to_packed_sfen(const Position& position);

// Replaces the position by the decoded one with the caller's ply; on failure the position is
// unchanged. A king field of 81 to 127 leaves that side without a king.
std::expected<void, PackedSfenError> set_packed_sfen(Position& position, const PositionBytes& bytes, uint16_t ply);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::PackedSfenError> : tavlon::ValueFormatter<tavlon::PackedSfenError> {};
