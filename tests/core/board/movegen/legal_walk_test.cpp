// The generators against oracles on every position of a perft walk: the brute-force legal set
// (every move encoding widened and put through the full legality test), the published perft
// counts, and the reduced lists as the full lists less exactly the non-promotions they omit.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/brute_force_perft.h"
#include "support/legal_perft.h"
#include "board/movegen/generate.h"
#include "board/movegen/pseudo_legal.h"
#include "board/position/handicap_preset.h"
#include "movegen_test_helpers.h"
#include "sanitizer_build.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

using test_positions::position_of;
using test::pseudo_legal;

std::vector<uint16_t> sorted_raw(const MoveList& list) {
  std::vector<uint16_t> raw;
  for (const Move move : list) raw.push_back(move.raw());
  std::ranges::sort(raw);
  return raw;
}

std::vector<uint16_t> brute_force_legal(const Position& pos) {
  std::vector<uint16_t> raw;
  brute_force::for_each_legal_move(pos, [&](Move32 move) { raw.push_back(move.move().raw()); });
  std::ranges::sort(raw);
  return raw;
}

// The non-promotions the reduced choice leaves out: a pawn into the zone, a lance to the
// second-last rank, a bishop or rook where it could promote.
bool omitted_by_reduced_choice(const Position& pos, Move move) {
  if (move.is_drop() || move.is_promotion()) return false;
  const Color us = pos.side_to_move();
  const auto relative_rank = [us](Square sq) { return us == BLACK ? rank_of(sq) : 8 - rank_of(sq); };
  const bool from_zone = relative_rank(move.from()) <= 2;
  const bool to_zone = relative_rank(move.to()) <= 2;
  switch (type_of(pos.piece_on(move.from()))) {
    case PAWN: return to_zone;
    case LANCE: return relative_rank(move.to()) == 1;
    case BISHOP:
    case ROOK: return from_zone || to_zone;
    default: return false;
  }
}

MoveList without_omitted(const Position& pos, const MoveList& full) {
  MoveList kept;
  for (const Move move : full) {
    if (!omitted_by_reduced_choice(pos, move)) kept.push_back(move);
  }
  return kept;
}

struct WalkFailures {
  std::vector<std::string> messages;
  void add(const Position& pos, const char* what) {
    if (messages.size() < 5) messages.push_back(format_text("{} at {}", what, pos.to_sfen()));
  }
};

template <Color C>
void check_node(const Position& pos, WalkFailures& failures) {
  MoveList legal;
  generate_legal_moves<C>(pos, legal);
  const std::vector<uint16_t> expected = brute_force_legal(pos);
  const std::vector<uint16_t> got = sorted_raw(legal);
  if (got != expected) failures.add(pos, "legal set differs from brute force");
  if (std::ranges::adjacent_find(got) != got.end()) failures.add(pos, "duplicate legal move");

  const MoveList all = generate_all_legal_moves(pos);
  if (!std::ranges::equal(all, legal)) failures.add(pos, "all-moves list differs from the legal list");

  // Generation order is shared, so the reduced pseudo-legal list is the full one with the
  // omitted moves struck out, in the same order.
  const MoveList reduced = pseudo_legal<C, PromotionChoice::Reduced>(pos);
  const MoveList full_less_omitted = without_omitted(pos, pseudo_legal<C, PromotionChoice::Full>(pos));
  if (!std::ranges::equal(reduced, full_less_omitted)) failures.add(pos, "reduced pseudo-legal list");

  MoveList reduced_legal;
  generate<C, MoveGenKind::Legal>(pos, reduced_legal);
  if (sorted_raw(reduced_legal) != sorted_raw(without_omitted(pos, legal))) failures.add(pos, "reduced legal set");

  if (is_mated(pos) != expected.empty()) failures.add(pos, "is_mated disagrees with brute force");
}

struct LegalWalkCase {
  std::string sfen;
  // Published perft counts from depth 1; the walk goes as deep as the build allows.
  std::vector<uint64_t> counts;
  int walk_depth;
  friend void PrintTo(const LegalWalkCase& c, std::ostream* os) { *os << c.sfen; }
};

class LegalWalkTest : public testing::TestWithParam<LegalWalkCase> {};

TEST_P(LegalWalkTest, GeneratorsAgreeWithBruteForceOnEveryPosition) {
  Position pos = position_of(GetParam().sfen);
  const int depth = std::max(1, GetParam().walk_depth - (test::SANITIZED ? 1 : 0));
  WalkFailures failures;
  const uint64_t leaves = legal_perft::perft(pos, depth, [&](const Position& node) {
    node.side_to_move() == BLACK ? check_node<BLACK>(node, failures) : check_node<WHITE>(node, failures);
  });
  if (static_cast<std::size_t>(depth) <= GetParam().counts.size()) {
    EXPECT_EQ(leaves, GetParam().counts[depth - 1]) << "depth " << depth;
  }
  for (const std::string& message : failures.messages) ADD_FAILURE() << message;
}

TEST_P(LegalWalkTest, PerftMatchesPublishedCounts) {
  Position pos = position_of(GetParam().sfen);
  const std::size_t depths = GetParam().counts.size() - (test::SANITIZED && GetParam().counts.size() > 1 ? 1 : 0);
  for (std::size_t depth = 1; depth <= depths; ++depth) {
    EXPECT_EQ(legal_perft::perft(pos, static_cast<int>(depth)), GetParam().counts[depth - 1]) << "depth " << depth;
  }
  EXPECT_EQ(pos.to_sfen(), position_of(GetParam().sfen).to_sfen());
}

INSTANTIATE_TEST_SUITE_P(
    Published, LegalWalkTest,
    testing::Values(
        LegalWalkCase{std::string(START_SFEN), {30, 900, 25470, 719731}, 3},
        LegalWalkCase{"l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", {207, 28684, 4809015}, 3},
        LegalWalkCase{"R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", {593, 105677, 53393368}, 3},
        LegalWalkCase{"9/9/9/3k5/9/5K3/9/9/9 b RB2G2S2N2L9Prb2g2s2n2l9p 1", {524, 248257}, 3},
        // More than 600 legal moves: the list holds them all.
        LegalWalkCase{"9/7+R1/6+R2/5+R3/4+R4/3+R5/2+R6/1+R7/K8 b RBGSNLP 1", {605}, 1}));

}  // namespace
}  // namespace tavlon
