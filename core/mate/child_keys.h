#pragma once

#include <cstdint>

#include "board/position/position.h"
#include "board/zobrist.h"
#include "types/hand.h"

namespace tavlon {

// The keys a position has after a move, and the mover's hand then, worked out without the move
// played: a search looks most children up in its table and plays only those it has to search.
struct ChildKeys {
  // Side to move included, as Position::board_key gives it.
  uint64_t board_key;
  // Hands included, as Position::key gives it.
  uint64_t key;
  Hand mover_hand;
};

inline ChildKeys child_keys(const Position& position, Move32 move) {
  const Color us = position.side_to_move();
  uint64_t board_key = position.board_key() ^ ZOBRIST_SIDE;
  uint64_t hand_key = position.hand_key();
  Hand hand = position.hand(us);
  const Square to = move.to();
  if (move.is_drop()) {
    const PieceType type = move.dropped_piece();
    board_key ^= ZOBRIST_PSQ[make_piece(us, type)][to];
    hand_key -= ZOBRIST_HAND[us][type];
    hand.sub(to_hand_piece(type));
  } else {
    const Square from = move.from();
    const Piece moved = position.piece_on(from);
    const Piece captured = position.piece_on(to);
    if (captured != NO_PIECE) {
      board_key ^= ZOBRIST_PSQ[captured][to];
      // A captured king goes to no hand.
      if (type_of(captured) != KING) {
        const PieceType base = demote(type_of(captured));
        hand_key += ZOBRIST_HAND[us][base];
        hand.add(to_hand_piece(base));
      }
    }
    const Piece placed = move.is_promotion() ? promote(moved) : moved;
    board_key ^= ZOBRIST_PSQ[moved][from] ^ ZOBRIST_PSQ[placed][to];
  }
  return ChildKeys{board_key, board_key ^ hand_key, hand};
}

}  // namespace tavlon
