#include "mate/mate_moves.h"

#include <algorithm>

#include "board/movegen/legal.h"
#include "mate/check_candidates.h"

namespace tavlon {

namespace {

// Set-ups with several kings or the side not to move in check: every legal move is played out.
void played_out_checks(Position& position, MoveList& out) {
  for (const Move move : generate_all_legal_moves(position)) {
    position.do_move(position.move32_from_move(move));
    const bool check = position.in_check();
    (void)position.undo_move();
    if (check) out.push_back(move);
  }
}

}  // namespace

void generate_checking_moves(Position& position, MoveList& out) {
  if (position.is_irregular()) [[unlikely]] {
    played_out_checks(position, out);
    return;
  }
  MoveList candidates;
  generate_check_candidates(position, candidates);
  // Out of check, and with a hand that can take any capture, a candidate is pseudo-legal as
  // generated: only the pin and king-safety test remains. A move the candidates left out is
  // tested in full.
  const bool pseudo_legal = !position.in_check() && !position.hand(position.side_to_move()).has_full_field();
  const auto keep = [&](Move move, bool generated) {
    if (std::ranges::find(out, move) != out.end()) return;
    const Move32 wide = position.move32_from_move(move);
    const bool legal =
        generated && pseudo_legal ? position.is_legal_after_pseudo(wide) : position.is_legal_move32(wide);
    if (legal && position.gives_check(wide)) out.push_back(move);
  };
  for (const Move move : candidates) {
    keep(move, true);
    // The candidates leave out a non-promotion whose promotion checks as well; a mate may need it.
    if (move.is_promotion()) keep(Move::new_normal(move.from(), move.to()), false);
  }
}

void generate_defences(const Position& position, MoveList& out) { generate_legal_moves(position, out); }

}  // namespace tavlon
