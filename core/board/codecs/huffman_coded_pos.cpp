#include "board/codecs/huffman_coded_pos.h"

#include "types/text_form.h"

namespace tavlon {
namespace {

// Colour and promotion are part of every code.
constexpr BoardCodeEntry HCP_BOARD_CODES[] = {
    {NO_PIECE, "0"},
    {B_PAWN, "1 0 0 0"},           {B_PRO_PAWN, "1 0 0 1"},      {W_PAWN, "1 0 1 0"},           {W_PRO_PAWN, "1 0 1 1"},
    {B_LANCE, "1 1 0 0 0 0"},      {B_PRO_LANCE, "1 1 0 0 0 1"}, {W_LANCE, "1 1 0 0 1 0"},      {W_PRO_LANCE, "1 1 0 0 1 1"},
    {B_KNIGHT, "1 1 1 0 0 0"},     {B_PRO_KNIGHT, "1 1 1 0 0 1"}, {W_KNIGHT, "1 1 1 0 1 0"},    {W_PRO_KNIGHT, "1 1 1 0 1 1"},
    {B_SILVER, "1 1 0 1 0 0"},     {B_PRO_SILVER, "1 1 0 1 0 1"}, {W_SILVER, "1 1 0 1 1 0"},    {W_PRO_SILVER, "1 1 0 1 1 1"},
    {B_GOLD, "1 1 1 1 0 0"},       {W_GOLD, "1 1 1 1 0 1"},
    {B_BISHOP, "1 1 1 1 1 0 0 0"}, {B_HORSE, "1 1 1 1 1 0 0 1"}, {W_BISHOP, "1 1 1 1 1 0 1 0"}, {W_HORSE, "1 1 1 1 1 0 1 1"},
    {B_ROOK, "1 1 1 1 1 1 0 0"},   {B_DRAGON, "1 1 1 1 1 1 0 1"}, {W_ROOK, "1 1 1 1 1 1 1 0"},  {W_DRAGON, "1 1 1 1 1 1 1 1"},
};

// Black's hand, White's hand and the piece box per kind. The codes leave some bit strings
// without a meaning (every string beginning 0 1 1, for one).
constexpr HandCodeEntry HCP_HAND_CODES[] = {
    {B_PAWN, "0 0 0"},           {W_PAWN, "0 0 1"},           {B_PAWN, "0 1 0", true},
    {B_LANCE, "1 0 0 0 0"},      {W_LANCE, "1 0 0 0 1"},      {B_LANCE, "1 0 0 1 0", true},
    {B_KNIGHT, "1 1 0 0 0"},     {W_KNIGHT, "1 1 0 0 1"},     {B_KNIGHT, "1 1 0 1 0", true},
    {B_SILVER, "1 0 1 0 0"},     {W_SILVER, "1 0 1 0 1"},     {B_SILVER, "1 0 1 1 0", true},
    {B_GOLD, "1 1 1 0 0"},       {W_GOLD, "1 1 1 0 1"},       {B_GOLD, "1 0 1 1 1", true},
    {B_BISHOP, "1 1 1 1 1 0 0"}, {W_BISHOP, "1 1 1 1 1 0 1"}, {B_BISHOP, "1 1 1 1 0 0 0", true},
    {B_ROOK, "1 1 1 1 1 1 0"},   {W_ROOK, "1 1 1 1 1 1 1"},   {B_ROOK, "1 1 1 1 0 1 0", true},
};

constexpr PositionCodeTables HCP_TABLES = make_position_code_tables(HCP_BOARD_CODES, HCP_HAND_CODES);

HcpError hcp_error(const PositionDecodeFailure& failure) {
  switch (failure.kind) {
    case PositionDecodeFailure::Kind::Cursor: break;
    case PositionDecodeFailure::Kind::PieceCode: return HcpError::invalid_piece_code();
    case PositionDecodeFailure::Kind::KingSquare: return HcpError::invalid_king_square(static_cast<uint16_t>(failure.value));
    case PositionDecodeFailure::Kind::HandCount: return HcpError::invalid_hand_count(failure.piece, failure.value);
  }
  return HcpError::invalid_cursor();
}

}  // namespace

std::string to_string(const HcpError& error) {
  switch (error.kind()) {
    case HcpError::Kind::InvalidCursor: return "invalid huffman cursor";
    case HcpError::Kind::InvalidPieceCode: return "invalid huffman piece code";
    case HcpError::Kind::InvalidKingSquare:
      return format_text("invalid king square in HuffmanCodedPos: {}", error.square());
    case HcpError::Kind::InvalidHandCount:
      return format_text("invalid hand count for {:?}: {}", error.piece(), error.count());
  }
  return "invalid huffman cursor";
}

const PositionCodeTables& hcp_tables() { return HCP_TABLES; }

std::expected<PositionBytes, PositionEncodeError> to_hcp(const Position& position) {
  return encode_position(position, HCP_TABLES);
}

std::expected<void, HcpError> set_hcp(Position& position, const PositionBytes& bytes, uint16_t ply) {
  auto state = decode_position(bytes, HCP_TABLES, /*king_may_be_missing=*/false);
  if (!state) return std::unexpected(hcp_error(state.error()));
  state->ply = ply;
  position.set_from_state(*state);
  return {};
}

}  // namespace tavlon
