#pragma once

// A move-generator-free perft: every 16-bit move encoding is tried, widened by the position and
// kept when the full legality test passes. Shared by the perft test and the perft benchmark, it
// can also check after every move that the incremental state equals a from-scratch rebuild and
// after every undo that the position is exactly as before and its state still that of a rebuild.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "board/position/position.h"
#include "types/text_form.h"

namespace tavlon::brute_force {

// Calls f(move32) for each legal move of the side to move, board moves first.
template <class F>
void for_each_legal_move(const Position& position, F&& f) {
  const Color us = position.side_to_move();
  for (const Square from : position.pieces(us)) {
    for (uint8_t to = 0; to < SQ_NB; ++to) {
      for (const Move move : {Move::new_normal(from, Square(to)), Move::new_promote(from, Square(to))}) {
        const Move32 widened = position.move32_from_move(move);
        if (widened != Move32{} && position.is_legal_move32(widened)) f(widened);
      }
    }
  }
  for (uint8_t type = PAWN; type <= GOLD; ++type) {
    if (!position.hand(us).has(to_hand_piece(PieceType(type)))) continue;
    for (uint8_t to = 0; to < SQ_NB; ++to) {
      const Move32 widened = position.move32_from_move(Move::new_drop(PieceType(type), Square(to)));
      if (position.is_legal_move32(widened)) f(widened);
    }
  }
}

// Plays up to `plies` random legal moves on the position (fewer when a side has none) and
// gives their USI texts joined with a space before each.
inline std::string play_random_line(Position& position, std::mt19937_64& rng, int plies) {
  std::string line;
  for (int ply = 0; ply < plies; ++ply) {
    std::vector<Move32> moves;
    for_each_legal_move(position, [&](Move32 m) { moves.push_back(m); });
    if (moves.empty()) break;
    const Move32 move = moves[rng() % moves.size()];
    line += ' ' + move.move().to_usi();
    position.do_move(move);
  }
  return line;
}

// The first difference between the incremental position and one rebuilt from its raw parts, or
// an empty text.
inline std::string incremental_mismatch(const Position& position) {
  const Position fresh = Position::from_position_state(position.to_position_state());
  const StateInfo& now = position.state();
  const StateInfo& expected = fresh.state();
  if (position.key() != fresh.key()) return "key";
  if (position.board_key() != fresh.board_key() || now.board_key != fresh.board_key()) return "board_key";
  if (position.hand_key() != fresh.hand_key() || now.hand_key != fresh.hand_key()) return "hand_key";
  for (uint8_t type = 0; type < PIECE_TYPE_NB; ++type) {
    if (position.pieces(PieceType(type)) != fresh.pieces(PieceType(type))) return format_text("by_type {}", type);
  }
  for (const Color c : {BLACK, WHITE}) {
    if (position.pieces(c) != fresh.pieces(c)) return "by_color";
    if (position.king_square(c) != fresh.king_square(c)) return "king_squares";
    if (now.non_pawn_key[c] != expected.non_pawn_key[c]) return "non_pawn_key";
    if (position.pinners(c) != fresh.pinners(c)) return "pinners";
    if (position.blockers_for_king(c) != fresh.blockers_for_king(c)) return "blockers_for_king";
  }
  if (position.occupied() != fresh.occupied() || position.golds() != fresh.golds() ||
      position.hdk() != fresh.hdk() || position.bishop_horse() != fresh.bishop_horse() ||
      position.rook_dragon() != fresh.rook_dragon() || position.silver_hdk() != fresh.silver_hdk() ||
      position.golds_hdk() != fresh.golds_hdk()) {
    return "unions";
  }
  for (uint8_t type = 0; type < PIECE_TYPE_NB; ++type) {
    if (position.check_squares(PieceType(type)) != fresh.check_squares(PieceType(type))) return "check_squares";
  }
  if (now.pawn_key != expected.pawn_key) return "pawn_key";
  if (now.minor_key != expected.minor_key) return "minor_key";
  if (now.material_key != expected.material_key) return "material_key";
  if (now.material_value != expected.material_value) return "material_value";
  if (now.side_to_move_hand != position.hand(position.side_to_move())) return "side_to_move_hand";
  if (now.several_kings != expected.several_kings) return "several_kings";
  if (now.waiting_side_in_check != expected.waiting_side_in_check) return "waiting_side_in_check";
  // Last, so that a caller can tell a checkers difference from every other one.
  if (now.checkers != expected.checkers) return "checkers";
  return {};
}

struct Walk {
  // Check every made and unmade move against a rebuild and a saved copy.
  bool verify = false;
  uint64_t mismatches = 0;
  std::string first_mismatch;

  void report(const Position& position, Move32 move, const std::string& what) {
    if (mismatches++ == 0) {
      first_mismatch = format_text("{} after {} from {}", what, move.move().to_usi(), position.to_sfen());
    }
  }
};

inline uint64_t perft(Position& position, int depth, Walk& walk) {
  uint64_t nodes = 0;
  for_each_legal_move(position, [&](Move32 move) {
    if (depth == 1 && !walk.verify) {
      ++nodes;
      return;
    }
    if (!walk.verify) {
      position.do_move(move);
      nodes += perft(position, depth - 1, walk);
      (void)position.undo_move();
      return;
    }
    const Position saved = position;
    position.do_move(move);
    if (const std::string what = incremental_mismatch(position); !what.empty()) walk.report(saved, move, what);
    nodes += depth == 1 ? 1 : perft(position, depth - 1, walk);
    if (!position.undo_move().has_value()) walk.report(saved, move, "undo failed");
    if (!(position == saved)) walk.report(saved, move, "undo did not restore the position");
    // The sets the restored record computed before the move serve the moves still to come.
    if (const std::string what = incremental_mismatch(position); !what.empty()) {
      walk.report(saved, move, what + " after undo");
    }
  });
  return nodes;
}

}  // namespace tavlon::brute_force
