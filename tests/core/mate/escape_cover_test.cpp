/*
 * Plays out small game trees and tests the escape cover against real mates. At each position the
 * search could be handed, the scanned king escapes are compared with a direct count, then each
 * legal move is played; one that mates must survive the cover built before it. Failures are
 * tallied in shared counts and judged once the walk ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/board/movegen/movegen_test_helpers.h"
#include "board/attack_tables.h"
#include "board/movegen/legal.h"
#include "mate/mating_pieces.h"
#include "mate/neighbors.h"
#include "mate/escapes.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

struct CoverCounts {
  uint64_t positions = 0;
  uint64_t mating_moves = 0;
  uint64_t problems = 0;
  std::string first_problem;

  // Only the first failure is kept as text; later ones just raise the count, so a broken cover
  // gives one readable message.
  void problem(const Position& position, const std::string& what) {
    if (problems++ == 0) first_problem = format_text("{} on {}", what, position.to_sfen());
  }
};

template <Color Us>
void check_position(Position& position, CoverCounts& counts) {
  const Square king = position.king_square(~Us);
  Bitboard expected_escapes;
  // A neighbour square holding one of our pieces is an escape too when nothing protects it, since
  // the king can take it.
  for (const Square sq : KING_ATTACKS[king].andnot(position.pieces(~Us))) {
    if (!position.is_attacked_by(Us, sq, position.occupied())) expected_escapes.set(sq);
  }
  const NeighborhoodScan<Us> scan(position, king);
  if (scan.escapes != expected_escapes) counts.problem(position, "open escapes");
  const uint8_t escape = neighbor_pattern(scan.escapes, king);
  const EscapeCover<Us> cover(position, king, scan, mating_pieces<Us>(position, king, scan, escape));
  for (const Move candidate : generate_all_legal_moves(position)) {
    const Move32 move = position.move32_from_move(candidate);
    position.do_move(move);
    const bool mates = position.in_check() && is_mated(position);
    (void)position.undo_move();
    if (!mates) continue;
    ++counts.mating_moves;
    // A drop leaves no square behind, so it has no origin to pass.
    const Square from = move.is_drop() ? SQ_NONE : move.from();
    // The cover is asked about this one target alone, with the piece type after promotion; an
    // empty result means the move was rejected.
    if (cover.keep(from, type_of(move.piece_after_move()), square_bb(move.to())).empty()) {
      counts.problem(position, format_text("{} mates but the cover drops it", candidate.to_usi()));
    }
  }
}

// The cover is only a necessary condition of mate: no mating move may fail it, in any position
// the search hands it (regular, and no hand that cannot take one more piece).
void walk(Position& position, int plies, CoverCounts& counts) {
  const Color us = position.side_to_move();
  const bool searched = !position.is_irregular() && !position.hand(~us).has_full_field() &&
                        position.king_square(~us) != SQ_NONE;
  // A position that fails the conditions goes unchecked but is still walked through, as its
  // successors may qualify.
  if (searched) {
    ++counts.positions;
    us == BLACK ? check_position<BLACK>(position, counts) : check_position<WHITE>(position, counts);
  }
  if (plies == 0) return;
  // The sides alternate: with 2 plies from a Black root, Black is examined at the root, White
  // after each move, and Black again after each reply.
  for (const Move move : generate_all_legal_moves(position)) {
    position.do_move(position.move32_from_move(move));
    walk(position, plies - 1, counts);
    (void)position.undo_move();
  }
}

struct CoverCase {
  std::string sfen;
  int plies;
  friend void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.sfen; }
};

class EscapeCoverWalk : public testing::TestWithParam<CoverCase> {};

TEST_P(EscapeCoverWalk, KeepsEveryMatingMoveAndFindsTheEscapes) {
  Position position = test_positions::position_of(GetParam().sfen);
  CoverCounts counts;
  walk(position, GetParam().plies, counts);
  RecordProperty("positions", std::to_string(counts.positions));
  RecordProperty("mating_moves", std::to_string(counts.mating_moves));
  // Without a single mating move the cover would pass untested.
  EXPECT_GT(counts.mating_moves, 0u);
  EXPECT_EQ(counts.problems, 0u) << counts.first_problem;
}

INSTANTIATE_TEST_SUITE_P(
    MatingPositions, EscapeCoverWalk,
    testing::Values(
        CoverCase{"R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", 1},
        // A gold between our rook and the king: its moves open the file.
        CoverCase{"3gkg3/9/4G4/9/9/9/9/9/4R3K b - 1", 2},
        CoverCase{"8k/9/6+RPP/9/9/9/9/9/4K4 b G 1", 2}));

}  // namespace
}  // namespace tavlon
