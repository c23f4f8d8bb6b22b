#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "board/codecs/bit_io.h"
#include "board/position/position.h"
#include "board/position/position_state.h"
#include "types/text_form.h"

namespace tavlon {

// Why a position cannot be written as a packed position or a HuffmanCodedPos: each format
// spends exactly 256 bits on both kings and the standard 38 other pieces, so a missing king,
// a second king, a piece beyond the standard set or a board byte without a code would overflow
// the 32 bytes or give bytes no decoder accepts.
class PositionEncodeError {
 public:
  enum class Kind : uint8_t { MissingKing, SecondKing, TooManyPieces, UnencodablePiece };

  static PositionEncodeError missing_king(Color c) { return {Kind::MissingKing, c, SQ_NONE, NO_PIECE, 0}; }
  static PositionEncodeError second_king(Color c, Square sq) { return {Kind::SecondKing, c, sq, NO_PIECE, 0}; }
  static PositionEncodeError too_many_pieces(PieceType pt, uint32_t count) {
    return {Kind::TooManyPieces, BLACK, SQ_NONE, Piece(pt), count};
  }
  static PositionEncodeError unencodable_piece(Piece piece, Square sq) {
    return {Kind::UnencodablePiece, BLACK, sq, piece, 0};
  }

  Kind kind() const { return kind_; }
  Color color() const { return color_; }
  Square square() const { return square_; }
  // The board byte for UnencodablePiece; the piece type (pawn to gold) for TooManyPieces.
  Piece piece() const { return piece_; }
  uint32_t count() const { return count_; }

  friend bool operator==(const PositionEncodeError&, const PositionEncodeError&) = default;

 private:
  PositionEncodeError(Kind kind, Color c, Square sq, Piece piece, uint32_t count)
      : kind_(kind), color_(c), square_(sq), piece_(piece), count_(count) {}

  Kind kind_;
  Color color_;
  Square square_;
  Piece piece_;
  uint32_t count_;
};

// "position cannot be encoded in 32 bytes: no White king" and the like.
std::string to_string(const PositionEncodeError& error);

// A decoding failure of either format, before it becomes that format's own error.
struct PositionDecodeFailure {
  enum class Kind : uint8_t { Cursor, PieceCode, KingSquare, HandCount };
  Kind kind;
  uint32_t value = 0;  // the king square read, or the hand count
  PieceType piece = NO_PIECE_TYPE;
};

// The code tables of one 32-byte format, written as in the format's description: a board entry
// per piece (NO_PIECE for the empty square); a hand entry per held piece (colour and type), a
// piece-box entry per kind (`box`, the piece naming the kind), and box entries that the decoder
// skips but no encoder writes (`box` with NO_PIECE).
struct BoardCodeEntry {
  Piece piece;
  std::string_view code;
};
struct HandCodeEntry {
  Piece piece;
  std::string_view code;
  bool box = false;
};

struct PositionCodeTables {
  std::array<BitCode, PIECE_NB> board{};  // by piece; length 0 when the piece has no code
  std::array<BitCode, PIECE_NB> hand{};   // by held piece
  std::array<BitCode, HAND_PIECE_NB> box{};
  PrefixTable board_lookup;  // value: the piece
  PrefixTable hand_lookup;   // value: the held piece, NO_PIECE for a piece-box entry
  PrefixRunTable board_runs;  // built from board_lookup
};

consteval PositionCodeTables make_position_code_tables(std::span<const BoardCodeEntry> board,
                                                       std::span<const HandCodeEntry> hand) {
  PositionCodeTables tables;
  for (const BoardCodeEntry& entry : board) {
    const BitCode code = bit_code(entry.code);
    tables.board[entry.piece] = code;
    tables.board_lookup.add(code, entry.piece);
  }
  // The decoder lets a board run past the stream's end, whose bits read as 0, and tests the
  // cursor once afterwards; that needs the zero bits to be a one-bit code.
  if (tables.board_lookup.lookup(0).length != 1) throw "the board code 0 must be one bit long";
  // The encoder passes over empty squares as zero bits.
  if (tables.board[NO_PIECE] != bit_code("0")) throw "the empty square's code must be 0";
  tables.board_runs = PrefixRunTable(tables.board_lookup);
  for (const HandCodeEntry& entry : hand) {
    const BitCode code = bit_code(entry.code);
    if (!entry.box) {
      tables.hand[entry.piece] = code;
    } else if (entry.piece != NO_PIECE) {
      tables.box[to_hand_piece(type_of(entry.piece))] = code;
    }
    tables.hand_lookup.add(code, entry.box ? NO_PIECE : entry.piece);
  }
  return tables;
}

// Hands and the piece box list the kinds in this order in both formats.
inline constexpr std::array<HandPiece, HAND_PIECE_NB> POSITION_HAND_ORDER{
    HAND_PAWN, HAND_LANCE, HAND_KNIGHT, HAND_SILVER, HAND_GOLD, HAND_BISHOP, HAND_ROOK};

// The layout both formats share: side to move, both king squares, the board without the king
// squares, both hands, then the piece box. The decoder accepts a missing king (king field 81 to
// 127) only when the format allows it.
std::expected<PositionBytes, PositionEncodeError> encode_position(const Position& position,
                                                                  const PositionCodeTables& tables);
std::expected<PositionState, PositionDecodeFailure> decode_position(const PositionBytes& bytes,
                                                                    const PositionCodeTables& tables,
                                                                    bool king_may_be_missing);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::PositionEncodeError> : tavlon::ValueFormatter<tavlon::PositionEncodeError> {};
