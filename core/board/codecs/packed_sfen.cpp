#include "board/codecs/packed_sfen.h"

#include "types/text_form.h"

namespace tavlon {
namespace {

// A board entry is the kind's code, the promotion bit (not for gold) and the colour bit.
constexpr BoardCodeEntry PACKED_SFEN_BOARD_CODES[] = {
    {NO_PIECE, "0"},
    {B_PAWN, "1 0 0 0"},          {W_PAWN, "1 0 0 1"},          {B_PRO_PAWN, "1 0 1 0"},      {W_PRO_PAWN, "1 0 1 1"},
    {B_LANCE, "1 1 0 0 0 0"},     {W_LANCE, "1 1 0 0 0 1"},     {B_PRO_LANCE, "1 1 0 0 1 0"}, {W_PRO_LANCE, "1 1 0 0 1 1"},
    {B_KNIGHT, "1 1 0 1 0 0"},    {W_KNIGHT, "1 1 0 1 0 1"},    {B_PRO_KNIGHT, "1 1 0 1 1 0"}, {W_PRO_KNIGHT, "1 1 0 1 1 1"},
    {B_SILVER, "1 1 1 0 0 0"},    {W_SILVER, "1 1 1 0 0 1"},    {B_PRO_SILVER, "1 1 1 0 1 0"}, {W_PRO_SILVER, "1 1 1 0 1 1"},
    {B_GOLD, "1 1 1 1 0 0"},      {W_GOLD, "1 1 1 1 0 1"},
    {B_BISHOP, "1 1 1 1 1 0 0 0"}, {W_BISHOP, "1 1 1 1 1 0 0 1"}, {B_HORSE, "1 1 1 1 1 0 1 0"}, {W_HORSE, "1 1 1 1 1 0 1 1"},
    {B_ROOK, "1 1 1 1 1 1 0 0"},  {W_ROOK, "1 1 1 1 1 1 0 1"},  {B_DRAGON, "1 1 1 1 1 1 1 0"}, {W_DRAGON, "1 1 1 1 1 1 1 1"},
};

// A hand entry is the hand code, promotion bit 0 (not for gold) and the colour bit; promotion
// bit 1 marks a piece-box entry, written with colour bit 0. The gold's box entry borrows the
// silver's code with colour bit 1, and the decoder skips every promoted entry whatever its colour.
constexpr HandCodeEntry PACKED_SFEN_HAND_CODES[] = {
    {B_PAWN, "0 0 0"},           {W_PAWN, "0 0 1"},           {B_PAWN, "0 1 0", true},           {NO_PIECE, "0 1 1", true},
    {B_LANCE, "1 0 0 0 0"},      {W_LANCE, "1 0 0 0 1"},      {B_LANCE, "1 0 0 1 0", true},      {NO_PIECE, "1 0 0 1 1", true},
    {B_KNIGHT, "1 0 1 0 0"},     {W_KNIGHT, "1 0 1 0 1"},     {B_KNIGHT, "1 0 1 1 0", true},     {NO_PIECE, "1 0 1 1 1", true},
    {B_SILVER, "1 1 0 0 0"},     {W_SILVER, "1 1 0 0 1"},     {B_SILVER, "1 1 0 1 0", true},     {B_GOLD, "1 1 0 1 1", true},
    {B_GOLD, "1 1 1 0 0"},       {W_GOLD, "1 1 1 0 1"},
    {B_BISHOP, "1 1 1 1 0 0 0"}, {W_BISHOP, "1 1 1 1 0 0 1"}, {B_BISHOP, "1 1 1 1 0 1 0", true}, {NO_PIECE, "1 1 1 1 0 1 1", true},
    {B_ROOK, "1 1 1 1 1 0 0"},   {W_ROOK, "1 1 1 1 1 0 1"},   {B_ROOK, "1 1 1 1 1 1 0", true},   {NO_PIECE, "1 1 1 1 1 1 1", true},
};

constexpr PositionCodeTables PACKED_SFEN_TABLES = make_position_code_tables(PACKED_SFEN_BOARD_CODES, PACKED_SFEN_HAND_CODES);

// A missing king is allowed here, so a king-square failure cannot occur.
PackedSfenError packed_sfen_error(const PositionDecodeFailure& failure) {
  switch (failure.kind) {
    case PositionDecodeFailure::Kind::Cursor:
    case PositionDecodeFailure::Kind::KingSquare: break;
    case PositionDecodeFailure::Kind::PieceCode: return PackedSfenError::invalid_piece_code();
    case PositionDecodeFailure::Kind::HandCount: return PackedSfenError::invalid_hand_count(failure.piece, failure.value);
  }
  return PackedSfenError::invalid_cursor();
}

}  // namespace

std::string to_string(const PackedSfenError& error) {
  switch (error.kind()) {
    case PackedSfenError::Kind::InvalidCursor: return "InvalidCursor";
    case PackedSfenError::Kind::InvalidPieceCode: return "InvalidPieceCode";
    case PackedSfenError::Kind::InvalidHandCount:
      return format_text("invalid hand count for {:?}: {}", error.piece(), error.count());
  }
  return "InvalidCursor";
}

std::expected<PositionBytes, PositionEncodeError> to_packed_sfen(const Position& position) {
  return encode_position(position, PACKED_SFEN_TABLES);
}

std::expected<void, PackedSfenError> set_packed_sfen(Position& position, const PositionBytes& bytes, uint16_t ply) {
  auto state = decode_position(bytes, PACKED_SFEN_TABLES, /*king_may_be_missing=*/true);
  if (!state) return std::unexpected(packed_sfen_error(state.error()));
  state->ply = ply;
  position.set_from_state(*state);
  return {};
}

}  // namespace tavlon
