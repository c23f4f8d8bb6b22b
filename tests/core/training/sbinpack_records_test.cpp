#include "training/sbinpack_records.h"

#include <gtest/gtest.h>

#include <random>

#include "support/random_games.h"
#include "support/training_records.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

using test::LineMove;

std::vector<std::string> usi_line(const SbinpackChain& chain) {
  std::vector<std::string> moves;
  for (const SbinpackMove& move : chain.moves) moves.push_back(move.move.move().to_usi());
  return moves;
}

// Main line 7g7f 3c3d 2g2f; variations 2g2f (root), 8c8d and 4c4d (after 7g7f), 8h2b+ after
// 3c3d (a variation below the main line's last move), and 6i7h below the 8c8d variation.
Record branching_record() {
  Record record = test::record_of({{"7g7f", 1}, {"3c3d", 2}, {"2g2f", 3}}, GameResult::WhiteWin);
  const std::vector<RecordNodeId> main = record.main_line_ids();
  test::add_line(record, ROOT_RECORD_NODE, {{"2g2f", 4}, {"8c8d", 5}});
  const RecordNodeId v8c = test::add_line(record, main[0], {{"8c8d", 6}, {"2g2f", 7}}).front();
  test::add_line(record, main[0], {{"4c4d", 8}});
  test::add_line(record, main[1], {{"8h2b+", 9}});
  test::add_line(record, v8c, {{"6i7h", 10}});
  return record;
}

TEST(SbinpackRecords, ChainsComeMainLineFirstThenInWalkOrder) {
  const std::vector<SbinpackChain> chains = sbinpack_chains_from_record(branching_record(), 7, {1, 2}, true, true).value();
  std::vector<std::vector<std::string>> lines;
  for (const SbinpackChain& chain : chains) {
    lines.push_back(usi_line(chain));
    EXPECT_EQ(chain.stem_score, 7);
    EXPECT_EQ(chain.metadata, (Bytes{1, 2}));
    EXPECT_EQ(chain.result(), GameResult::WhiteWin);
  }
  // The walk takes the node pushed last first: the root's variation, then (after the root's
  // last child, which does not branch) 7g7f's two variations, 4c4d's node, the 8c8d line and its
  // branch, and last 3c3d's variation.
  EXPECT_EQ(lines, (std::vector<std::vector<std::string>>{{"7g7f", "3c3d", "2g2f"},
                                                          {"2g2f", "8c8d"},
                                                          {"8c8d", "2g2f"},
                                                          {"4c4d"},
                                                          {"6i7h"},
                                                          {"8h2b+"}}));
  // Only variations; none at all.
  EXPECT_EQ(sbinpack_chains_from_record(branching_record(), 0, {}, false, true)->size(), 5u);
  EXPECT_TRUE(sbinpack_chains_from_record(test::record_of({{"7g7f", 1}}), 0, {}, false, true)->empty());
}

TEST(SbinpackRecords, RecordsRoundTripWithEveryResult) {
  std::mt19937_64 rng(31);
  for (std::uint8_t value = 0; value < 22; ++value) {
    const std::optional<GameResult> result = game_result_from_value(value);
    if (!result) continue;
    const test::RandomGame game = test::random_game(rng, 80);
    Record record = Record::create(std::nullopt).value();
    RecordNodeId parent = ROOT_RECORD_NODE;
    std::vector<int> evals;
    for (const Move32 move : game.moves) {
      evals.push_back(static_cast<int>(rng() % 64001) - 32000);
      parent = record.add_child(parent, move.move(), test::eval_annotation(evals.back())).value();
    }
    SpecialMove terminal;
    terminal.kind = result_to_special_kind(*result);
    terminal.result = *result;
    ASSERT_TRUE(record.set_main_terminal(terminal, {}).has_value());

    const std::vector<SbinpackChain> chains = sbinpack_chains_from_record(record, 0, {}, true, false).value();
    const Bytes bytes = encode_sbinpack_chains(chains).value();
    const SbinpackChain decoded = decode_single_sbinpack_chain(bytes).value();
    const Record back = record_from_sbinpack_chain(decoded).value();
    EXPECT_EQ(back.result(), *result);
    const std::vector<RecordNodeId> ids = back.main_line_ids();
    ASSERT_EQ(ids.size(), game.moves.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      EXPECT_EQ(*back.node(ids[i]).move(), game.moves[i].move());
      EXPECT_EQ(back.node(ids[i]).engine_info()->eval->value, evals[i]);
    }
    EXPECT_EQ(back.init_position_sfen(), "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  }
}

TEST(SbinpackRecords, Failures) {
  const Record missing = test::record_of({{"7g7f", 1}, {"3c3d", std::nullopt}});
  EXPECT_EQ(format_text("{:?}", sbinpack_chains_from_record(missing, 0, {}, true, false).error()), "MissingEval(1)");

  // An illegal main-line move is refused before it is made.
  const Record illegal = test::record_of({{"7g7f", 1}, {"7g7f", 1}});
  EXPECT_EQ(format_text("{:?}", sbinpack_chains_from_record(illegal, 0, {}, true, false).error()),
            "UnencodableMove(Move32(7739))");

  // An illegal move on the way to a branch point.
  Record branch = test::record_of({{"7g7f", 1}, {"7g7f", 1}, {"3c3d", 1}});
  test::add_line(branch, branch.main_line_ids()[1], {{"8c8d", 1}});
  EXPECT_EQ(format_text("{:?}", sbinpack_chains_from_record(branch, 0, {}, false, true).error()),
            "Sfen(InvalidMove(\"illegal move at node 2 (ply 2)\"))");

  EXPECT_EQ(decode_single_sbinpack_chain(Bytes{}).error(), "sbinpack: no chains found");
  std::vector<SbinpackChain> two = sbinpack_chains_from_record(branching_record(), 0, {}, false, true).value();
  EXPECT_EQ(decode_single_sbinpack_chain(encode_sbinpack_chains(two).value()).error(),
            "sbinpack: multiple chains not supported");
  EXPECT_EQ(decode_single_sbinpack_chain(Bytes{'S', 'B', 'N'}).error(), "sbinpack: Truncated");
}

TEST(SbinpackRecords, EmptyChainDecodesToATerminalOnly) {
  const std::vector<SbinpackChain> chains = sbinpack_chains_from_record(test::record_of({}), 0, {}, true, false).value();
  ASSERT_EQ(chains.size(), 1u);
  const Record back = record_from_sbinpack_chain(chains[0]).value();
  EXPECT_EQ(back.move_count(), 0u);
  const SpecialMove* terminal = back.node(back.main_line_last()).special();
  ASSERT_NE(terminal, nullptr);
  EXPECT_EQ(terminal->kind.tag, SpecialKind::Interrupt);
  EXPECT_EQ(terminal->result, GameResult::Invalid);
}

}  // namespace
}  // namespace tavlon
