/*
 * Checks how a record tree is cut into sbinpack chains, each a start position and a line of moves
 * with evaluations, and how a chain becomes a record again. Fixed trees pin the order of the
 * chains and which fault wins when a tree holds several, since only the first is returned. Results
 * are compared as text that shows either the moves or the error. A second, simpler exporter
 * replays each branch from the root, and random trees with planted faults must give the same
 * outcome from both. Other tests cover round trips, very long lines and empty chains.
 */
#include "training/sbinpack_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "records/replay.h"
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
  // All chains of a branch point are added when it is reached, before the walk goes below it. So
  // 4c4d, a sibling of 8c8d, precedes 6i7h, which branches off after 8c8d.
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
    // The decoded record also ends in a terminal, but main_line_ids lists moves only, so index i
    // matches the played moves and their evaluations.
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
  // The number is the index of the move within its chain counted from 0, so 1 is 3c3d.
  EXPECT_EQ(format_text("{:?}", sbinpack_chains_from_record(missing, 0, {}, true, false).error()), "MissingEval(1)");

  // An illegal main-line move is refused before it is made.
  const Record illegal = test::record_of({{"7g7f", 1}, {"7g7f", 1}});
  // Move32(7739) shows the refused move as a number: 7g is square 6 * 9 + 6 = 60, 7f is 59, and 60
  // * 128 + 59 = 7739. The same sum gives 8386 for 8c8d in the cases below.
  EXPECT_EQ(format_text("{:?}", sbinpack_chains_from_record(illegal, 0, {}, true, false).error()),
            "UnencodableMove(Move32(7739))");

  // An illegal move on the way to a branch point.
  Record branch = test::record_of({{"7g7f", 1}, {"7g7f", 1}, {"3c3d", 1}});
  // The branch hangs below the second 7g7f, the illegal move, so the path to the branch point
  // fails. That is reported as an Sfen error with node and ply, unlike an illegal move inside a
  // chain.
  test::add_line(branch, branch.main_line_ids()[1], {{"8c8d", 1}});
  EXPECT_EQ(format_text("{:?}", sbinpack_chains_from_record(branch, 0, {}, false, true).error()),
            "Sfen(InvalidMove(\"illegal move at node 2 (ply 2)\"))");

  EXPECT_EQ(decode_single_sbinpack_chain(Bytes{}).error(), "sbinpack: no chains found");
  std::vector<SbinpackChain> two = sbinpack_chains_from_record(branching_record(), 0, {}, false, true).value();
  EXPECT_EQ(decode_single_sbinpack_chain(encode_sbinpack_chains(two).value()).error(),
            "sbinpack: multiple chains not supported");
  EXPECT_EQ(decode_single_sbinpack_chain(Bytes{'S', 'B', 'N'}).error(), "sbinpack: Truncated");
}

// The chains or the error's debug form.
std::string chains_text(const std::expected<std::vector<SbinpackChain>, SbinpackError>& chains) {
  // A failure is shown by its debug form alone. Otherwise each chain is put in brackets, so an
  // empty chain gives [] and an empty list gives no text.
  if (!chains) return format_text("{:?}", chains.error());
  std::string text;
  for (const SbinpackChain& chain : *chains) {
    std::string line;
    for (const std::string& move : usi_line(chain)) line += (line.empty() ? "" : " ") + move;
    text += "[" + line + "]";
  }
  return text;
}

// Main line 7g7f 3c3d 2g2f 8c8d 2f2e 8d8e with an evaluation on every move, to be spoilt.
Record six_plies(std::optional<std::string> sfen = std::nullopt) {
  // Index k of main_line_ids is the move at ply k + 1 in these cases, so even indexes are Black's
  // moves and odd ones White's.
  return test::record_of({{"7g7f", 1}, {"3c3d", 1}, {"2g2f", 1}, {"8c8d", 1}, {"2f2e", 1}, {"8d8e", 1}},
                         GameResult::BlackWin, std::move(sfen));
}

// The main line's move nodes, each replaced or stripped of its evaluation as asked.
void spoil(Record& record, RecordNodeId id, const char* usi) { record.node(id).set_entry(Move::from_usi(usi).value()); }
void strip_eval(Record& record, RecordNodeId id) { record.node(id).set_engine_info(std::nullopt); }

// One tree to export. The build function runs inside the test body and makes a fresh record, and
// expected is the text from chains_text, either bracketed lines or one error.
struct FaultCase {
  const char* name;
  Record (*build)();
  bool include_main;
  bool include_variations;
  const char* expected;
};

// Which fault is reported when a record holds several: the main line first, then the chains of
// each branch point in the order a last-child-first depth-first walk reaches it, a branch point
// being refused when the path to it holds an illegal move; within a chain the stem, then any
// missing evaluation, then the first illegal move.
const FaultCase FAULT_CASES[] = {
    {"IllegalMainMoveBelowTheLastBranchIsNotReportedWithoutTheMainLine",
     [] {
       // The illegal move stands at ply 5, and the only branch point is the root. The root's
       // variation needs no main-line move, so nothing plays the bad one.
       Record record = six_plies();
       test::add_line(record, ROOT_RECORD_NODE, {{"2g2f", 1}});
       spoil(record, record.main_line_ids()[4], "7g7f");
       return record;
     },
     false, true, "[2g2f]"},
    {"IllegalMainMoveIsReportedWithTheMainLine",
     [] {
       Record record = six_plies();
       test::add_line(record, ROOT_RECORD_NODE, {{"2g2f", 1}});
       spoil(record, record.main_line_ids()[4], "7g7f");
       return record;
     },
     true, true, "UnencodableMove(Move32(7739))"},
    {"IllegalMainMoveAboveABranchRefusesTheBranch",
     [] {
       // The branch point is at ply 4 and the bad move at ply 2, on the path to it, so the stem
       // position of the variation cannot be reached.
       Record record = six_plies();
       test::add_line(record, record.main_line_ids()[3], {{"2f2e", 1}});
       spoil(record, record.main_line_ids()[1], "7g7f");
       return record;
     },
     false, true, "Sfen(InvalidMove(\"illegal move at node 2 (ply 2)\"))"},
    {"EarlierBranchChainsComeBeforeARefusedBranch",
     [] {
       // The branch after ply 1 is reached before the one after ply 4. Its missing evaluation
       // therefore hides the illegal move at ply 3, which only the later path crosses.
       Record record = six_plies();
       const std::vector<RecordNodeId> main = record.main_line_ids();
       test::add_line(record, main[0], {{"8c8d", std::nullopt}});
       test::add_line(record, main[3], {{"2f2e", 1}});
       spoil(record, main[2], "7g7f");
       return record;
     },
     false, true, "MissingEval(0)"},
    {"MissingEvalAnywhereInTheMainLineComesBeforeAnIllegalMove",
     [] {
       // The evaluation is missing at index 5 and the illegal move is at index 1, yet the former
       // wins because evaluations are checked over the whole chain first.
       Record record = six_plies();
       const std::vector<RecordNodeId> main = record.main_line_ids();
       spoil(record, main[1], "7g7f");
       strip_eval(record, main[5]);
       return record;
     },
     true, true, "MissingEval(5)"},
    {"TheRootsVariationComesFirst",
     [] {
       // The deeper variation is added first and moves White's king from 5a twice, which makes its
       // third move illegal. The root is reached earlier, so its missing evaluation is the one
       // reported.
       Record record = six_plies();
       test::add_line(record, record.main_line_ids()[4], {{"5a5b", 1}, {"9i9h", 1}, {"5a5b", 1}});
       test::add_line(record, ROOT_RECORD_NODE, {{"2g2f", std::nullopt}});
       return record;
     },
     true, true, "MissingEval(0)"},
    {"AShallowBranchComesBeforeADeeperOne",
     [] {
       // Depth decides here, not the order of adding: the branch after ply 1 repeats 8c8d and is
       // reported before the missing evaluation after ply 4.
       Record record = six_plies();
       const std::vector<RecordNodeId> main = record.main_line_ids();
       test::add_line(record, main[3], {{"2f2e", std::nullopt}});
       test::add_line(record, main[0], {{"8c8d", 1}, {"8c8d", 1}});
       return record;
     },
     true, true, "UnencodableMove(Move32(8386))"},
    {"SiblingVariationsInChildOrder",
     [] {
       // Both variations share a branch point, and its chains are made in child order, so the
       // illegal repeat comes before the later sibling's missing evaluation.
       Record record = six_plies();
       const RecordNodeId first = record.main_line_ids()[0];
       test::add_line(record, first, {{"8c8d", 1}, {"8c8d", 1}});
       test::add_line(record, first, {{"4a3b", std::nullopt}});
       return record;
     },
     false, true, "UnencodableMove(Move32(8386))"},
    {"ASubVariationComesBeforeTheMainLinesLaterBranches",
     [] {
       // The variation is the last child of the first move, so the walk finishes everything below
       // it before it returns to 3c3d and the branch after ply 3, whose 7g7f is illegal because 7g
       // is empty.
       Record record = six_plies();
       const std::vector<RecordNodeId> main = record.main_line_ids();
       const std::vector<RecordNodeId> v = test::add_line(record, main[0], {{"8c8d", 1}, {"2g2f", 1}, {"8d8e", 1}});
       test::add_line(record, v[1], {{"4a3b", std::nullopt}});
       test::add_line(record, main[2], {{"7g7f", 1}});
       return record;
     },
     false, true, "MissingEval(0)"},
    {"AnIllegalVariationMoveHidesTheBranchesBelowIt",
     [] {
       // The variation fails as a chain at the first move's branch point. The walk goes no
       // further, so neither missing evaluation below it is seen.
       Record record = six_plies();
       const std::vector<RecordNodeId> v =
           test::add_line(record, record.main_line_ids()[0], {{"8c8d", 1}, {"8c8d", 1}, {"2g2f", 1}, {"8d8e", 1}});
       test::add_line(record, v[0], {{"4a3b", std::nullopt}});
       test::add_line(record, v[2], {{"1a1b", std::nullopt}});
       return record;
     },
     false, true, "UnencodableMove(Move32(8386))"},
    {"AMissingEvalAfterAnIllegalVariationMove",
     [] {
       Record record = six_plies();
       test::add_line(record, record.main_line_ids()[0], {{"8c8d", 1}, {"8c8d", 1}, {"2g2f", std::nullopt}});
       return record;
     },
     false, true, "MissingEval(2)"},
    {"AVariationEndingInATerminal",
     [] {
       // A terminal adds no move to its chain but is still a child. The one below 8c8d just ends
       // that line, and the one beside 8c8d forms an empty chain, shown as [].
       Record record = six_plies();
       const RecordNodeId first = record.main_line_ids()[0];
       const RecordNodeId v = test::add_line(record, first, {{"8c8d", 1}}).front();
       EXPECT_TRUE(record.add_child(v, SpecialMove{}, {}).has_value());
       EXPECT_TRUE(record.add_child(first, SpecialMove{}, {}).has_value());
       return record;
     },
     true, true, "[7g7f 3c3d 2g2f 8c8d 2f2e 8d8e][8c8d][]"},
    {"AnUnencodableStemComesBeforeAMissingEval",
     [] {
       // The SFEN loads despite its 19 pawns; the limit is met only when the root position is
       // packed as the variation's stem.
       Record record = test::record_of({{"5i5h", 1}, {"5a5b", 1}}, GameResult::Paused, "4k4/9/9/9/9/9/9/9/4K4 b 19P 1");
       test::add_line(record, ROOT_RECORD_NODE, {{"5i4h", std::nullopt}});
       return record;
     },
     false, true,
     "UnencodablePosition(\"position cannot be encoded in 32 bytes: 19 pawns where the standard set has 18\")"},
};

class SbinpackFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(SbinpackFaults, ReportsTheFaultOfTheFirstChainInOrder) {
  const FaultCase& fault = GetParam();
  const Record record = fault.build();
  EXPECT_EQ(chains_text(sbinpack_chains_from_record(record, 0, {}, fault.include_main, fault.include_variations)),
            fault.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SbinpackFaults, testing::ValuesIn(FAULT_CASES),
                         [](const testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

// The chains of a record as a naive exporter makes them: every branch point's path replayed from
// the root, every chain replayed from its start. The exporter must agree with it on every tree.
std::expected<std::vector<SbinpackChain>, SbinpackError> replayed_chains(const Record& record, bool include_main,
                                                                          bool include_variations) {
  // Follows first children from the given node to the end of the line. A node without a move, such
  // as a terminal, is passed over, and a missing evaluation stays empty so that from_position can
  // report it by index.
  const auto entries_from = [&](RecordNodeId first) {
    std::vector<SbinpackEntry> entries;
    for (RecordNodeId id = first; id != NO_RECORD_NODE;) {
      const RecordNode& node = record.node(id);
      if (const Move* move = node.move()) {
        const auto& info = node.engine_info();
        entries.push_back({info && info->eval ? std::optional(info->eval->value) : std::nullopt, *move});
      }
      id = node.children.empty() ? NO_RECORD_NODE : node.children.front();
    }
    return entries;
  };
  std::vector<SbinpackChain> chains;
  const GameResult result = record.result();
  const RecordNode& root = record.node(ROOT_RECORD_NODE);
  if (include_main) {
    const RecordNodeId first = root.children.empty() ? NO_RECORD_NODE : root.children.front();
    auto chain = SbinpackChain::from_position(record_start_position(record), entries_from(first), 0, {}, result);
    if (!chain) return std::unexpected(chain.error());
    chains.push_back(std::move(*chain));
  }
  if (!include_variations) return chains;
  // Children are pushed in order and taken from the back, so the last child is visited first. This
  // order decides which fault is returned and must match the exporter's.
  std::vector<RecordNodeId> stack{ROOT_RECORD_NODE};
  while (!stack.empty()) {
    const RecordNodeId id = stack.back();
    stack.pop_back();
    const ChildList& children = record.node(id).children;
    if (children.size() >= 2) {
      std::vector<RecordNodeId> path;
      for (RecordNodeId up = id; up != ROOT_RECORD_NODE; up = record.node(up).parent) path.push_back(up);
      std::ranges::reverse(path);
      Position position = record_start_position(record);
      for (std::size_t i = 0; i < path.size(); ++i) {
        // Needs a move in each node of the path, which holds because terminals in these trees have
        // no children.
        const Move move = *record.node(path[i]).move();
        if (!is_legal_record_move(position, move)) {
          return std::unexpected(SbinpackError(SbinpackError::Sfen{SfenError::invalid_move(
              format_text("illegal move at node {} (ply {})", node_index(path[i]), i + 1))}));
        }
        position.do_move(position.move32_from_move(move));
      }
      // Child 0 continues the line that reached this node and already belongs to that line's
      // chain, so variations start at 1.
      for (std::size_t k = 1; k < children.size(); ++k) {
        auto chain = SbinpackChain::from_position(position, entries_from(children[k]), 0, {}, result);
        if (!chain) return std::unexpected(chain.error());
        chains.push_back(std::move(*chain));
      }
    }
    stack.insert(stack.end(), children.begin(), children.end());
  }
  return chains;
}

// A random tree: a main line, variations below random nodes (some of them below variations,
// some ending in a terminal), then random faults: moves stripped of their evaluation and moves
// replaced by one that is very likely illegal where it stands.
Record random_faulty_tree(std::mt19937_64& rng) {
  const test::RandomGame game = test::random_game(rng, 20 + rng() % 40);
  Record record = Record::create(std::nullopt).value();
  std::vector<RecordNodeId> moves;
  RecordNodeId parent = ROOT_RECORD_NODE;
  for (const Move32 move : game.moves) {
    parent = record.add_child(parent, move.move(), test::eval_annotation(1)).value();
    moves.push_back(parent);
  }
  const std::size_t variations = rng() % 12;
  for (std::size_t v = 0; v < variations; ++v) {
    // About one variation in six starts at the root. The rest start at a random earlier move, and
    // since new moves join the list, variations of variations arise.
    const RecordNodeId from = rng() % 6 == 0 ? ROOT_RECORD_NODE : moves[rng() % moves.size()];
    std::vector<RecordNodeId> path;
    for (RecordNodeId up = from; up != ROOT_RECORD_NODE; up = record.node(up).parent) path.push_back(up);
    Position position;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      // Plays the moves without a legality check. This works only because the faults are planted
      // after all variations are built.
      position.do_move(position.move32_from_move(*record.node(*it).move()));
    }
    parent = from;
    for (const Move32 move : test::random_game(rng, 1 + rng() % 10, position).moves) {
      parent = record.add_child(parent, move.move(), test::eval_annotation(2)).value();
      moves.push_back(parent);
    }
    // A game drawn from a finished position may add no move; the terminal is added only below a
    // line that grew.
    if (parent != from && rng() % 3 == 0) {
      EXPECT_TRUE(record.add_child(parent, SpecialMove{}, {}).has_value());
    }
  }
  const std::size_t faults = rng() % 4;
  for (std::size_t f = 0; f < faults; ++f) {
    // Zero to three faults are drawn, and the same node may be hit more than once, so a tree can
    // also be left without a fault.
    const RecordNodeId id = moves[rng() % moves.size()];
    if (rng() % 2 == 0) {
      strip_eval(record, id);
    } else {
      spoil(record, id, rng() % 2 == 0 ? "5e5d" : "R*5e");
    }
  }
  return record;
}

TEST(SbinpackRecords, AgreesWithReplayingEveryBranchFromTheRoot) {
  std::mt19937_64 rng(2024);
  for (int i = 0; i < 400; ++i) {
    const Record record = random_faulty_tree(rng);
    for (const bool include_main : {false, true}) {
      for (const bool include_variations : {false, true}) {
        const auto chains = sbinpack_chains_from_record(record, 0, {}, include_main, include_variations);
        const auto expected = replayed_chains(record, include_main, include_variations);
        ASSERT_EQ(chains_text(chains), chains_text(expected))
            << "tree " << i << " main " << include_main << " variations " << include_variations;
        // The text holds only moves or an error, so successful exports are also compared as
        // chains.
        if (chains) {
          ASSERT_EQ(*chains, *expected);
        }
      }
    }
  }
}

// A chain keeps only its stem's ply, so its moves may run the game ply past 16 bits.
TEST(SbinpackRecords, ChainsReadPastTheLargestGamePly) {
  // Starting at ply 1023, 64600 moves lead to ply 65623, past the 16-bit limit of 65535.
  const Position kings = Position::from_sfen("4k4/9/9/9/9/9/9/9/4K4 b - 1023").value();
  // The kings step out and back, so four moves restore the position and the list can repeat
  // without an illegal move.
  const std::array<Move, 4> shuffle{Move::from_usi("5i4h").value(), Move::from_usi("5a4b").value(),
                                    Move::from_usi("4h5i").value(), Move::from_usi("4b5a").value()};
  std::vector<SbinpackEntry> entries;
  for (std::size_t ply = 0; ply < 64600; ++ply) entries.push_back({0, shuffle[ply % 4]});
  const SbinpackChain chain = SbinpackChain::from_position(kings, entries, 0, {}, GameResult::Paused).value();
  const Record back = record_from_sbinpack_chain(chain).value();
  EXPECT_EQ(back.move_count(), 64600u);
}

TEST(SbinpackRecords, EmptyChainDecodesToATerminalOnly) {
  // A record without moves still gives one main-line chain, with no entries.
  const std::vector<SbinpackChain> chains = sbinpack_chains_from_record(test::record_of({}), 0, {}, true, false).value();
  ASSERT_EQ(chains.size(), 1u);
  const Record back = record_from_sbinpack_chain(chains[0]).value();
  EXPECT_EQ(back.move_count(), 0u);
  // The last main-line node is the terminal, which move_count leaves out. The pointer from
  // special() is checked for null before its fields are read.
  const SpecialMove* terminal = back.node(back.main_line_last()).special();
  ASSERT_NE(terminal, nullptr);
  EXPECT_EQ(terminal->kind.tag, SpecialKind::Interrupt);
  EXPECT_EQ(terminal->result, GameResult::Invalid);
}

}  // namespace
}  // namespace tavlon
