#include "training/pack.h"

#include <gtest/gtest.h>

#include <random>

#include "support/byte_fuzz.h"
#include "support/random_games.h"
#include "support/training_records.h"

namespace tavlon {
namespace {

using test::LineMove;

Bytes encoded(const Record& record) {
  Bytes out;
  PackRecord::from_record(record).value().encode(out);
  return out;
}

std::string decode_error(const Bytes& data) {
  auto records = decode_pack_bytes(data);
  return records ? std::string("ok") : to_string(records.error());
}

TEST(Pack, Layout) {
  EXPECT_EQ(encoded(test::record_of({}, GameResult::BlackWin)), (Bytes{1, 0x81, 0x00, 0}));
  const Bytes custom = encoded(
      test::record_of({}, GameResult::DrawByRepetition, "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 5"));
  ASSERT_EQ(custom.size(), 38u);
  EXPECT_EQ(custom[0], 0);
  EXPECT_EQ(custom[33], 5);
  EXPECT_EQ(custom[37], 1);
  // Explicit standard SFEN with ply 1 is a standard start; evals clamp to +-32000.
  const Bytes moves = encoded(test::record_of({{"7g7f", 32001}, {"3c3d", -32767}, {"2g2f", 5}}, GameResult::WhiteWin,
                                              "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"));
  EXPECT_EQ(moves, (Bytes{1, 0x3B, 0x1E, 0x00, 0x7D, 0x15, 0x0A, 0x00, 0x83, 0x8E, 0x07, 0x05, 0x00, 0x02, 0x01, 0x00}));
  EXPECT_EQ(pack_move_word(Move::from_usi("G*5e").value()), 87 << 7 | 40);
  EXPECT_EQ(move_from_pack_word(87 << 7 | 40), Move::from_usi("G*5e"));
  EXPECT_EQ(move_from_pack_word(88 << 7 | 40), std::nullopt);
  EXPECT_EQ(move_from_pack_word(81), std::nullopt);
}

struct ReasonCase {
  const char* raw;
  GameResult result;
  SpecialKind kind;
  const char* impasse_rule;
  std::uint8_t code;
};

class PackEndReasons : public testing::TestWithParam<ReasonCase> {};

TEST_P(PackEndReasons, FollowRawTextThenResult) {
  const ReasonCase& c = GetParam();
  Record record = test::record_of({}, c.result, std::nullopt, c.kind,
                                  c.raw ? std::optional<std::string>(c.raw) : std::nullopt);
  if (c.impasse_rule) record.metadata().impasse_rule = c.impasse_rule;
  EXPECT_EQ(encoded(record).back(), c.code) << (c.raw ? c.raw : "");
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, PackEndReasons,
    testing::Values(ReasonCase{"pack:end_reason=win_csa27", GameResult::BlackWin, SpecialKind::Resign, nullptr, 12},
                    ReasonCase{"pack:end_reason=+200", GameResult::BlackWin, SpecialKind::Resign, nullptr, 200},
                    ReasonCase{"pack:end_reason=3", GameResult::BlackWin, SpecialKind::Resign, nullptr, 3},
                    ReasonCase{"pack:end_reason=256", GameResult::BlackWin, SpecialKind::Timeout, nullptr, 4},
                    ReasonCase{"pack:end_reason=Resign", GameResult::BlackWin, SpecialKind::Mate, nullptr, 0},
                    ReasonCase{"pack:end_reason=", GameResult::DrawByMaxPlies, SpecialKind::MaxMoves, nullptr, 2},
                    ReasonCase{nullptr, GameResult::WhiteWinByDeclaration, SpecialKind::WinByDeclaration, "CSARule24x", 10},
                    ReasonCase{nullptr, GameResult::WhiteWinByDeclaration, SpecialKind::WinByDeclaration, "CSARule27", 12},
                    ReasonCase{nullptr, GameResult::BlackWinByDeclaration, SpecialKind::WinByDeclaration, "TryRule", 13},
                    ReasonCase{nullptr, GameResult::BlackWinByDeclaration, SpecialKind::Try, nullptr, 13},
                    ReasonCase{nullptr, GameResult::Paused, SpecialKind::Interrupt, nullptr, 3},
                    ReasonCase{nullptr, GameResult::DrawByImpasse, SpecialKind::Impasse, nullptr, 11},
                    ReasonCase{nullptr, GameResult::WhiteWinByTryRule, SpecialKind::Try, nullptr, 13},
                    ReasonCase{nullptr, GameResult::BlackWinByForfeit, SpecialKind::LoseByIllegalMove, nullptr, 5}));

TEST(Pack, WriterFailures) {
  const auto error = [](const Record& record) { return to_string(PackRecord::from_record(record).error()); };
  EXPECT_EQ(error(test::record_of({{"7g7f", 1}})), "pack export requires a terminal result");
  EXPECT_EQ(error(test::record_of({}, GameResult::Error)), "pack export requires a terminal result");
  EXPECT_EQ(error(test::record_of({}, GameResult::Paused, std::nullopt, SpecialKind::Resign)), "pack export requires a terminal result");
  EXPECT_EQ(error(test::record_of({{"7g7f", 1}, {"3c3d", std::nullopt}}, GameResult::BlackWin)), "missing eval for record move 1");
  EXPECT_EQ(error(test::record_of({{"7g7f", 1}, {"7f7e", 1}}, GameResult::BlackWin)),
            "illegal pack move at ply 1: 0x1dba on lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2");
}

TEST(Pack, RandomGamesRoundTrip) {
  std::mt19937_64 rng(41);
  std::vector<Record> records;
  for (int g = 0; g < 30; ++g) {
    const test::RandomGame game = test::random_game(rng, rng() % 150, test::random_position(rng, g % 3 == 0 ? 5 : 0));
    Record record = Record::create(game.start.to_sfen()).value();
    RecordNodeId parent = ROOT_RECORD_NODE;
    for (const Move32 move : game.moves) {
      parent = record.add_child(parent, move.move(), test::eval_annotation(static_cast<int>(rng() % 64001) - 32000)).value();
    }
    SpecialMove terminal;
    terminal.kind = SpecialKind::Resign;
    terminal.result = g % 2 == 0 ? GameResult::BlackWin : GameResult::WhiteWin;
    ASSERT_TRUE(record.set_main_terminal(terminal, {}).has_value());
    records.push_back(std::move(record));
  }
  Bytes data;
  for (const PackRecord& pack : encode_pack_records(records).value()) pack.encode(data);
  const std::vector<Record> decoded = decode_pack_bytes(data).value();
  ASSERT_EQ(decoded.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::vector<RecordNodeId> a = records[i].main_line_ids();
    const std::vector<RecordNodeId> b = decoded[i].main_line_ids();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t m = 0; m < a.size(); ++m) {
      EXPECT_EQ(*records[i].node(a[m]).move(), *decoded[i].node(b[m]).move());
      EXPECT_EQ(records[i].node(a[m]).engine_info()->eval, decoded[i].node(b[m]).engine_info()->eval);
    }
    EXPECT_EQ(decoded[i].result(), records[i].result());
    EXPECT_EQ(decoded[i].init_position_sfen(), records[i].init_position_sfen());
    EXPECT_EQ(decoded[i].node(decoded[i].main_line_last()).special()->raw, "pack:end_reason=resign");
  }
}

// The format stores no game ply: a line from the largest ply lets it wrap, both ways.
TEST(Pack, GamePlyWrapsPastItsLargestValue) {
  const Record record = test::record_of({{"5i5h", 1}, {"5a5b", 2}, {"5h5i", 3}}, GameResult::BlackWin,
                                        "4k4/9/9/9/9/9/9/9/4K4 b G 65535");
  Bytes data;
  PackRecord::from_record(record).value().encode(data);
  const std::vector<Record> decoded = decode_pack_bytes(data).value();
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_EQ(decoded[0].move_count(), 3u);
  EXPECT_EQ(decoded[0].init_position_sfen(), "4k4/9/9/9/9/9/9/9/4K4 b G 65535");
}

struct PackReadCase {
  Bytes data;
  std::string message;
};

class PackReadErrors : public testing::TestWithParam<PackReadCase> {};

TEST_P(PackReadErrors, Report) { EXPECT_EQ(decode_error(GetParam().data), GetParam().message); }

INSTANTIATE_TEST_SUITE_P(
    Buffers, PackReadErrors,
    testing::Values(PackReadCase{{}, "ok"}, PackReadCase{{1, 0x81, 0, 0, 1}, "truncated pack data"},
                    PackReadCase{{1, 0x81, 0, 0, 2}, "invalid pack start state: 2"},
                    PackReadCase{{1, 0x83, 0x01, 0}, "invalid pack terminal marker: 0x0183"},
                    PackReadCase{{1, 0x81, 0x40, 0}, "invalid pack terminal marker: 0x4081"},
                    PackReadCase{{1, 0x81, 0}, "truncated pack data"},
                    PackReadCase{{1, 0x3B, 0x1E, 0}, "truncated pack data"},
                    PackReadCase{{0, 1, 2}, "truncated pack data"},
                    PackReadCase{{1, 0x3B, 0x1E, 0, 0}, "truncated pack data"},
                    PackReadCase{{1, 0x51, 0x1E, 0, 0, 0x81, 0, 0}, "invalid pack move at ply 0: 0x1e51"},
                    PackReadCase{{1, 0x3B, 0x1E, 0, 0, 0x3B, 0x1E, 0, 0, 0x81, 0, 0},
                                 "illegal pack move at ply 1: 0x1e3b on lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2"},
                    PackReadCase{{1, 0, 0, 0}, "inconsistent pack outcome: result=Draw, reason=Resign"},
                    PackReadCase{{1, 0x81, 0, 1}, "ok"}, PackReadCase{{1, 0, 0, 9}, "ok"}));

TEST(Pack, ReadTerminals) {
  const std::vector<Record> reserved = decode_pack_bytes(Bytes{1, 0, 0, 9, 1, 0x02, 0x01, 10}).value();
  const SpecialMove* nine = reserved[0].node(reserved[0].main_line_last()).special();
  EXPECT_EQ(nine->kind, SpecialMoveKind::unknown("PACK_RESERVED_9"));
  EXPECT_EQ(nine->result, GameResult::Paused);
  EXPECT_EQ(nine->raw, "pack:end_reason=9");
  const SpecialMove* csa = reserved[1].node(reserved[1].main_line_last()).special();
  EXPECT_EQ(csa->result, GameResult::WhiteWinByDeclaration);
  EXPECT_EQ(reserved[1].metadata().impasse_rule, "CSARule24");
  EXPECT_EQ(reserved[1].init_position_sfen(), "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  const std::vector<Record> repetition = decode_pack_bytes(Bytes{1, 0x81, 0, 1}).value();
  EXPECT_EQ(repetition[0].result(), GameResult::DrawByRepetition);
}

TEST(PackFuzz, RandomAndMutatedBuffers) {
  std::mt19937_64 rng(43);
  std::vector<Bytes> seeds;
  for (int s = 0; s < 6; ++s) {
    const test::RandomGame game = test::random_game(rng, 40, test::random_position(rng, s % 2 == 0 ? 0 : 9));
    Record record = Record::create(game.start.to_sfen()).value();
    RecordNodeId parent = ROOT_RECORD_NODE;
    for (const Move32 move : game.moves) parent = record.add_child(parent, move.move(), test::eval_annotation(s)).value();
    SpecialMove terminal;
    terminal.kind = SpecialKind::Resign;
    terminal.result = GameResult::BlackWin;
    EXPECT_TRUE(record.set_main_terminal(terminal, {}).has_value());
    seeds.push_back(encoded(record));
  }
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    const Bytes data = round % 5 == 0 ? test::random_bytes(rng, 48) : test::mutate_bytes(seeds[rng() % seeds.size()], rng);
    accepted += decode_pack_bytes(data).has_value();
  }
  EXPECT_GT(accepted, 50);
}

}  // namespace
}  // namespace tavlon
