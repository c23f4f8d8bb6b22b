#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "board/codecs/bit_io.h"
#include "board/position/position.h"
#include "board/codecs/position_codec.h"
#include "types/text_form.h"

namespace tavlon {

// Why 32 bytes are not a HuffmanCodedPos. InvalidHandCount refuses more pieces of a kind in one
// hand than its field of the Hand word holds.
class HcpError {
 public:
  enum class Kind : uint8_t { InvalidCursor, InvalidPieceCode, InvalidKingSquare, InvalidHandCount };

  static HcpError invalid_cursor() { return HcpError(Kind::InvalidCursor); }
  static HcpError invalid_piece_code() { return HcpError(Kind::InvalidPieceCode); }
  static HcpError invalid_king_square(uint16_t square) {
    HcpError error(Kind::InvalidKingSquare);
    error.square_ = square;
    return error;
  }
  static HcpError invalid_hand_count(PieceType pt, uint32_t count) {
    HcpError error(Kind::InvalidHandCount);
    error.piece_ = pt;
    error.count_ = count;
    return error;
  }

  Kind kind() const { return kind_; }
  uint16_t square() const { return square_; }
  PieceType piece() const { return piece_; }
  uint32_t count() const { return count_; }

  friend bool operator==(const HcpError&, const HcpError&) = default;

 private:
  explicit HcpError(Kind kind) : kind_(kind) {}

  Kind kind_;
  uint16_t square_ = 0;
  PieceType piece_ = NO_PIECE_TYPE;
  uint32_t count_ = 0;
};

// "invalid huffman cursor", "invalid huffman piece code",
// "invalid king square in HuffmanCodedPos: 81", "invalid hand count for PieceType(1): 32".
std::string to_string(const HcpError& error);

// The 32-byte HuffmanCodedPos (the Apery layout). Positions that need more than 256 bits are
// refused.
std::expected<PositionBytes, PositionEncodeError> to_hcp(const Position& position);

// The code tables of HuffmanCodedPos.
const PositionCodeTables& hcp_tables();

// Replaces the position by the decoded one with the caller's ply; on failure the position is
// unchanged. Both kings must be on the board.
std::expected<void, HcpError> set_hcp(Position& position, const PositionBytes& bytes, uint16_t ply);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::HcpError> : tavlon::ValueFormatter<tavlon::HcpError> {};
