#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/board/movegen/movegen_test_helpers.h"
#include "core/board/movegen/sanitizer_build.h"
#include "core/records/formats/record_samples.h"
#include "board/lookup.h"
#include "board/movegen/legal.h"
#include "mate/mating_pieces.h"
#include "mate/neighbors.h"
#include "mate/escapes.h"
#include "mate/mate_in_one.h"
#include "records/formats/jkf/jkf_record.h"
#include "records/replay.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

using test_positions::position_of;

// The kinds of mating move the positions must include, so that every road of the bound is tried.
enum MateKind {
  DROP_LANCE, DROP_KNIGHT, DROP_SILVER, DROP_GOLD, DROP_BISHOP, DROP_ROOK,
  MOVE_PAWN, MOVE_LANCE, MOVE_KNIGHT, MOVE_SILVER, MOVE_GOLD, MOVE_BISHOP, MOVE_ROOK,
  MOVE_PROMOTED_MINOR, MOVE_HORSE, MOVE_DRAGON, PROMOTING, DISCOVERED, UNCOVERING, MATE_KIND_NB,
};
inline constexpr std::array<const char*, MATE_KIND_NB> MATE_KIND_NAMES{
    "lance drop", "knight drop", "silver drop", "gold drop", "bishop drop", "rook drop",
    "pawn move", "lance move", "knight move", "silver move", "gold move", "bishop move", "rook move",
    "promoted minor move", "horse move", "dragon move", "promotion", "discovered check",
    "move that uncovers a line onto the king's square or next to it"};

struct BoundCounts {
  uint64_t positions = 0;
  uint64_t ruled_out = 0;  // positions whose bound is empty
  uint64_t with_mate = 0;
  std::array<uint64_t, MATE_KIND_NB> kinds{};
  uint64_t problems = 0;
  std::string first_problem;

  void problem(const Position& position, const std::string& what) {
    if (problems++ == 0) first_problem = format_text("{} on {}", what, position.to_sfen());
  }
};

// Played out: the move checks and leaves the opponent without a legal move.
bool mate_played_out(Position& position, Move32 move) {
  if (!position.gives_check(move)) return false;
  position.do_move(move);
  const bool mated = position.in_check() && is_mated(position);
  (void)position.undo_move();
  return mated;
}

// Whether lifting the move's origin leaves one of our sliders aiming through it at the king's
// square or a neighbour of it, with nothing else in between.
bool uncovers(const Position& position, Square king, Move32 move) {
  if (move.is_drop()) return false;
  const Color us = position.side_to_move();
  const Bitboard occupied = position.occupied();
  const Bitboard sliders =
      (position.bishop_horse() | position.rook_dragon() | position.pieces(LANCE)) & position.pieces(us);
  for (const Square slider : sliders) {
    if (slider == move.from()) continue;
    const PieceType pt = type_of(position.piece_on(slider));
    for (const Square target : KING_ATTACKS[king] | square_bb(king)) {
      if (!empty_board_attacks(pt, slider, us).test(target)) continue;
      if ((between_bb(slider, target) & occupied) == square_bb(move.from())) return true;
    }
  }
  return false;
}

void count_kind(const Position& position, Square king, Move32 move, BoundCounts& counts) {
  const PieceType after = type_of(move.piece_after_move());
  if (move.is_drop()) {
    constexpr std::array<MateKind, PIECE_TYPE_NB> DROPS{MATE_KIND_NB, MATE_KIND_NB, DROP_LANCE, DROP_KNIGHT,
                                                        DROP_SILVER,  DROP_BISHOP,  DROP_ROOK,  DROP_GOLD};
    if (after < DROPS.size() && DROPS[after] != MATE_KIND_NB) ++counts.kinds[DROPS[after]];
    return;
  }
  constexpr std::array<MateKind, PIECE_TYPE_NB> MOVES{
      MATE_KIND_NB,        MOVE_PAWN,           MOVE_LANCE,          MOVE_KNIGHT, MOVE_SILVER,
      MOVE_BISHOP,         MOVE_ROOK,           MOVE_GOLD,           MATE_KIND_NB, MOVE_PROMOTED_MINOR,
      MOVE_PROMOTED_MINOR, MOVE_PROMOTED_MINOR, MOVE_PROMOTED_MINOR, MOVE_HORSE,  MOVE_DRAGON};
  if (MOVES[after] != MATE_KIND_NB) ++counts.kinds[MOVES[after]];
  if (move.is_promotion()) ++counts.kinds[PROMOTING];
  if (!attacks_from(after, move.to(), position.side_to_move(),
                    position.occupied().andnot(square_bb(move.from())) | square_bb(move.to()))
           .test(king)) {
    ++counts.kinds[DISCOVERED];
  }
  if (uncovers(position, king, move)) ++counts.kinds[UNCOVERING];
}

// Where the bound holds, every mating move must come from one of the pieces it names, survive
// the cover built with it, and come from a piece the generator does not skip; then the
// search meets the same mating moves in the same order as it did before the bound, and its answer
// is unchanged. The search must also answer whether there is a mate at all.
template <Color Us>
void check_position(Position& position, BoundCounts& counts) {
  const Square king = position.king_square(~Us);
  const NeighborhoodScan<Us> scan(position, king);
  const uint8_t escape = neighbor_pattern(scan.escapes, king);
  const std::optional<Bitboard> movers = mating_pieces<Us>(position, king, scan, escape);
  const EscapeCover<Us> cover(position, king, scan, movers);
  ++counts.positions;
  counts.ruled_out += movers && movers->empty();
  bool any_mate = false;
  for (const Move candidate : generate_all_legal_moves(position)) {
    const Move32 move = position.move32_from_move(candidate);
    if (!mate_played_out(position, move)) continue;
    any_mate = true;
    count_kind(position, king, move, counts);
    const PieceType after = type_of(move.piece_after_move());
    const Square from = move.is_drop() ? SQ_NONE : move.from();
    if (movers && (from == SQ_NONE || !movers->test(from))) {
      counts.problem(position, format_text("{} mates from a piece the bound leaves out", candidate.to_usi()));
    }
    if (cover.keep(from, after, square_bb(move.to())).empty()) {
      counts.problem(position, format_text("{} mates but the cover drops it", candidate.to_usi()));
    }
    if (from != SQ_NONE && !cover.may_reach(position, from)) {
      counts.problem(position, format_text("{} mates from a piece the bound skips", candidate.to_usi()));
    }
  }
  counts.with_mate += any_mate;
  if (solve_mate_in_one(position).has_value() != any_mate) counts.problem(position, "search answer");
}

void check(Position& position, BoundCounts& counts) {
  const Color us = position.side_to_move();
  // The positions the bound is asked about: regular, an enemy king, a hand that can take more.
  if (position.is_irregular() || position.hand(~us).has_full_field() || position.king_square(~us) == SQ_NONE) return;
  us == BLACK ? check_position<BLACK>(position, counts) : check_position<WHITE>(position, counts);
}

void expect_sound(const BoundCounts& counts) {
  testing::Test::RecordProperty("positions", std::to_string(counts.positions));
  testing::Test::RecordProperty("ruled_out", std::to_string(counts.ruled_out));
  testing::Test::RecordProperty("with_mate", std::to_string(counts.with_mate));
  EXPECT_EQ(counts.problems, 0u) << counts.first_problem;
}

// Random games from bare kings with full hands and from the start position: drops and mates of
// every kind come up often.
TEST(MatingPieces, HoldEveryMateOfRandomGames) {
  const int games = test::SANITIZED ? 60 : 600;
  BoundCounts counts;
  std::mt19937_64 rng(40);
  for (const char* start : {"4k4/9/9/9/9/9/9/9/4K4 b RBGSNLPrbgsnlp 1",
                            "3k5/9/9/9/9/9/9/9/5K3 b R2G2S2N2L9Prb2g2s2n2l9p 1",
                            "9/9/9/3k5/9/5K3/9/9/9 b RB2G2S2N2L9Prb2g2s2n2l9p 1",
                            "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"}) {
    for (int game = 0; game < games; ++game) {
      Position position = position_of(start);
      for (int ply = 0; ply < 160; ++ply) {
        check(position, counts);
        const MoveList legal = generate_all_legal_moves(position);
        if (legal.empty()) break;
        position.do_move(position.move32_from_move(legal[rng() % legal.size()]));
      }
    }
  }
  expect_sound(counts);
  EXPECT_GT(counts.ruled_out, counts.positions / 2);
  // The sanitized build's fewer games need not meet the rarest kinds.
  if (test::SANITIZED) return;
  for (int kind = 0; kind < MATE_KIND_NB; ++kind) {
    EXPECT_GT(counts.kinds[kind], 0u) << "no mate by " << MATE_KIND_NAMES[kind];
  }
}

// Every position of the fixtures' main lines.
TEST(MatingPieces, HoldEveryMateOfTheFixtures) {
  BoundCounts counts;
  for (const auto& path : test_records::fixture_files(".json")) {
    const auto record = from_jkf_str(test_records::read_file(path));
    ASSERT_TRUE(record.has_value()) << path;
    Position position = record_start_position(*record);
    check(position, counts);
    for (const RecordNodeId id : record->main_line_ids()) {
      position.do_move(position.move32_from_move(*record->node(id).move()));
      check(position, counts);
    }
  }
  expect_sound(counts);
  EXPECT_GT(counts.ruled_out, counts.positions * 3 / 4);
}

struct BoundCase {
  std::string sfen;
  std::string mate;  // the search's answer
  friend void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.sfen; }
};

class MatingPiecesAround : public testing::TestWithParam<BoundCase> {};

// Mates the bound must not lose, and every position one ply around them.
TEST_P(MatingPiecesAround, HoldTheMateAndEveryMateOnePlyAway) {
  Position position = position_of(GetParam().sfen);
  const auto answer = solve_mate_in_one(position);
  EXPECT_EQ(answer ? answer->move().to_usi() : "none", GetParam().mate);
  BoundCounts counts;
  check(position, counts);
  for (const Move move : generate_all_legal_moves(position)) {
    position.do_move(position.move32_from_move(move));
    check(position, counts);
    (void)position.undo_move();
  }
  expect_sound(counts);
}

INSTANTIATE_TEST_SUITE_P(
    Mates, MatingPiecesAround,
    testing::Values(
        // The horse's new square is guarded only through its vacated origin, by the bishop
        // behind it on the diagonal.
        BoundCase{"2+L2+S1g1/2Pp3+R1/2s4gp/N1p1Pk1P1/N1b1+r3l/1P3p2L/P1nP+b1PSN/G5K2/s+p7 w L4Pg2p 200", "5g3i"},
        // The lance promotes next to the king, guarded by the lance behind it on the file.
        BoundCase{"1k3pG2/3+B1rP2/2pp+P4/1sn1p2pl/4g2Pp/L1g1P2+RP/L1n2nKSN/4SP2L/1PPS1G3 b BP3p 195", "9f9b+"},
        // A gold dropped next to the king, guarded by a pawn.
        BoundCase{"4k4/9/4P4/9/9/9/9/9/4K4 b G 1", "G*5b"},
        // A lance moved next to the king mates, promoted or not; so does a pawn, and a knight
        // checking over the king's own pieces.
        BoundCase{"8k/6S2/7G1/9/8L/9/9/9/4K4 b - 1", "1e1b+"},
        BoundCase{"8k/6S2/7GP/9/9/9/9/9/4K4 b - 1", "1c1b+"},
        BoundCase{"7sk/7nl/9/9/6N2/9/9/9/4K4 b - 1", "3e2c"},
        // The only escape lies on the king's file, which a rook dropped on it covers from afar,
        // but either silver steps in between.
        BoundCase{"3gkg3/3s1s3/9/9/9/9/9/9/4K4 b R 1", "none"},
        // The gold on 5b uncovers the rook on 5e: a discovered check.
        BoundCase{"3gkg3/9/4G4/9/9/9/9/9/4R3K b - 1", "none"},
        BoundCase{"R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", "G*2c"},
        // The silver on 1c would take a gold dropped on 2b, but the lance pins it.
        BoundCase{"8k/9/7Ps/9/9/9/9/9/4K3L b G 1", "G*2b"},
        // It would take the knight promoting on 2b, but the knight's move opens the lance's file
        // and pins it.
        BoundCase{"8k/9/7Ps/8N/9/9/9/9/4K3L b - 1", "1d2b+"},
        BoundCase{"l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", "none"}));

}  // namespace
}  // namespace tavlon
