/*
 * Rebuilds a position's hash keys and its state record from nothing, by walking the squares and
 * the hands.
 */
#include "board/position/position.h"
#include "board/position/piece_groups.h"
#include "board/zobrist.h"

namespace tavlon {

// The board key also carries the side to move; the hand key is returned apart from it, not mixed
// in.
std::pair<uint64_t, uint64_t> Position::compute_keys() const {
  uint64_t board_key = 0;
  for (uint8_t s = 0; s < SQ_NB; ++s) {
    const Piece piece = board_[s];
    if (piece != NO_PIECE) board_key ^= ZOBRIST_PSQ[piece][s];
  }
  if (side_to_move_ == WHITE) board_key ^= ZOBRIST_SIDE;
  // The hand key is a sum, so a held piece entering or leaving adds or subtracts one key.
  uint64_t hand_key = 0;
  for (const Color c : {BLACK, WHITE}) {
    for (uint8_t k = 0; k < HAND_PIECE_NB; ++k) {
      const auto kind = HandPiece(k);
      hand_key += hands_[c].count(kind) * ZOBRIST_HAND[c][to_piece_type(kind)];
    }
  }
  return {board_key, hand_key};
}

void Position::compute_state_info(StateInfo& record) const {
  for (const Color c : {BLACK, WHITE}) compute_blockers(c, record);
  record.checkers = compute_checkers();
  compute_check_squares(side_to_move_, record);

  record.non_pawn_key = {0, 0};
  // Starting from the seed, a board without pawns has the seed itself as its pawn key.
  record.pawn_key = ZOBRIST_PAWN_SEED;
  record.minor_key = 0;
  record.material_key = 0;
  record.material_value = 0;
  for (uint8_t s = 0; s < SQ_NB; ++s) {
    const Piece piece = board_[s];
    if (piece == NO_PIECE) continue;
    toggle_group_keys(record, piece, Square(s));
    // One fixed square makes this depend on the kinds on the board, not their places; being a sum,
    // two equal pieces do not cancel as under XOR.
    record.material_key += ZOBRIST_PSQ[piece][SQ_1I];
    record.material_value += signed_value(piece);
  }
  for (uint8_t k = 0; k < HAND_PIECE_NB; ++k) {
    const auto kind = HandPiece(k);
    const int32_t value = PIECE_VALUES[to_piece_type(kind)];
    // Black's hand adds and White's subtracts: two pawns against one give 180 - 90 = 90.
    record.material_value += static_cast<int32_t>(hands_[BLACK].count(kind)) * value;
    record.material_value -= static_cast<int32_t>(hands_[WHITE].count(kind)) * value;
  }
}

}  // namespace tavlon
