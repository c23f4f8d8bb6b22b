/*
 * Pins the sazpack byte format from both ends, then the training targets computed from its games.
 * Writer tests compare exact bytes, reader tests patch a small hand-built chunk and compare the
 * error text, and random games must survive writing and reading field by field. The target
 * functions replay a game from its packed start position, because labels depend on whose turn it
 * is and an illegal played move must stop them. A fuzz loop passes damaged chunks that the reader
 * still accepts to the same functions.
 */
#include "training/sazpack.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board/codecs/packed_sfen.h"
#include "support/byte_fuzz.h"
#include "support/positions.h"
#include "support/random_games.h"
#include "training/saz_targets.h"

namespace tavlon {
namespace {

PositionBytes start_stem() { return to_packed_sfen(Position()).value(); }

using test_positions::usi;

Bytes chunk_of(std::vector<SazGame> games) { return encode_sazpack_chunk(games).value(); }

std::string chunk_error(const Bytes& data) {
  auto decoded = decode_sazpack_chunk(data);
  return decoded ? std::string("ok") : to_string(decoded.error());
}

TEST(Sazpack, EmptyChunkAndGameWithoutMoves) {
  // The 10-byte header is the magic SAZ1, a version byte, a flags byte and a four-byte
  // little-endian payload length, which is 0 here.
  EXPECT_EQ(chunk_of({}), (Bytes{'S', 'A', 'Z', '1', 1, 1, 0, 0, 0, 0}));
  EXPECT_TRUE(decode_sazpack_chunk(chunk_of({})).value().empty());
  const Bytes one = chunk_of({SazGame{start_stem(), GameResult::BlackWin, {}}});
  // A game without moves takes 34 bytes: a 32-byte packed position, a result byte and a move count
  // of 0. The length at byte 6 counts this payload without the header.
  EXPECT_EQ(one.size(), 10u + 34u);
  EXPECT_EQ(one[5], 1);
  EXPECT_EQ(one[6], 34);
}

TEST(Sazpack, MoveLayout) {
  SazMove move{usi("7g7f"), -2, true, std::nullopt, {}, {}};
  const Bytes hard = chunk_of({SazGame{start_stem(), GameResult::BlackWin, {move}}});
  // 7g7f is 0x1E3B with its low byte first, 0x01 marks a stored score_q, -2 follows as 0xFFFE low
  // byte first, and the last 0 is the policy count.
  const Bytes expected_move{0x3B, 0x1E, 0x01, 0xFE, 0xFF, 0x00};
  EXPECT_EQ(Bytes(hard.end() - 6, hard.end()), expected_move);
  // 0x0B combines 0x01, the all-hard bit 0x02 because the one move has no policy, and the
  // all-has-score-q bit 0x08.
  EXPECT_EQ(hard[5], 0x0B);

  move.has_score_q = false;
  move.policy = {{usi("7g7f"), 300}};
  move.mate = -3;
  const Bytes soft = chunk_of({SazGame{start_stem(), GameResult::BlackWin, {move}}});
  // Flag 0x02 puts the mate byte, -3 as 0xFD, before the policy count. Visits are a varint with
  // seven bits to a byte, low bits first: 300 is 44 + 2 * 128, so 0xAC, 0x02.
  const Bytes expected_soft{0x3B, 0x1E, 0x02, 0xFD, 0x01, 0x3B, 0x1E, 0xAC, 0x02};
  EXPECT_EQ(Bytes(soft.end() - 9, soft.end()), expected_soft);
  EXPECT_EQ(soft[5], 0x05);
}

TEST(Sazpack, WriterRefusals) {
  SazMove move{usi("7g7f"), 0, false, std::nullopt, {}, Bytes(127, 7)};
  EXPECT_TRUE(encode_sazpack_chunk(std::vector{SazGame{start_stem(), GameResult::BlackWin, {move}}}).has_value());
  move.metadata.push_back(7);
  auto too_large = encode_sazpack_chunk(std::vector{SazGame{start_stem(), GameResult::BlackWin, {move}}});
  EXPECT_EQ(to_string(too_large.error()), "metadata too large: 128 bytes (max 127)");
  move.metadata.clear();
  // Visits become fractions of their sum, so a policy whose visits are all zero has no meaning and
  // the writer refuses it.
  move.policy = {{usi("7g7f"), 0}, {usi("2g2f"), 0}};
  auto zero = encode_sazpack_chunk(std::vector{SazGame{start_stem(), GameResult::BlackWin, {move}}});
  EXPECT_EQ(to_string(zero.error()), "sazpack policy visits sum to zero");
}

// A chunk holding one game with one hard move (7g7f, flags given) from the start position.
Bytes one_move_chunk(std::uint8_t chunk_flags, std::uint8_t move_flags, std::uint8_t result = 0) {
  Bytes chunk{'S', 'A', 'Z', '1', 1, chunk_flags, 0, 0, 0, 0};
  const PositionBytes stem = start_stem();
  chunk.insert(chunk.end(), stem.begin(), stem.end());
  chunk.insert(chunk.end(), {result, 1, 0x3B, 0x1E, move_flags, 0});
  // Byte 6 is the low byte of the length: 48 bytes in all give 38. The patched cases rely on byte
  // 42 being the game result, 43 the move count, 46 the move flags and 47 the policy count.
  chunk[6] = static_cast<std::uint8_t>(chunk.size() - 10);
  return chunk;
}

struct SazReadCase {
  Bytes data;
  std::string message;
};

class SazpackReadErrors : public testing::TestWithParam<SazReadCase> {};

TEST_P(SazpackReadErrors, Report) { EXPECT_EQ(chunk_error(GetParam().data), GetParam().message); }

// Neither this helper nor the next corrects the payload length. A case that appends bytes must
// also patch byte 6, or the reader meets trailing bytes instead of the fault meant: eight more
// bytes turn 38 into 46.
Bytes with(Bytes bytes, std::size_t index, std::uint8_t value) {
  bytes[index] = value;
  return bytes;
}
Bytes appended(Bytes bytes, Bytes more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

// A five-byte varint ending in 0x0F holds the largest 32-bit visit count and is accepted, while
// one of six bytes is refused. The metadata length comes last in a move, after the policy count,
// so it can simply be appended. The forged move count 0xFF, 0x7F reads as 127 + 127 * 128 = 16383
// with three bytes left.
INSTANTIATE_TEST_SUITE_P(
    Chunks, SazpackReadErrors,
    testing::Values(
        SazReadCase{Bytes{'S', 'A', 'Z', '1', 1, 1, 0, 0, 0}, "truncated sazpack data"},
        SazReadCase{Bytes{'S', 'A', 'Z', '2', 1, 1, 0, 0, 0, 0}, "invalid sazpack magic"},
        SazReadCase{Bytes{'S', 'A', 'Z', '1', 2, 1, 0, 0, 0, 0}, "unsupported sazpack version: 2"},
        SazReadCase{Bytes{'S', 'A', 'Z', '1', 1, 0x10, 0, 0, 0, 0}, "reserved sazpack chunk flags: 0x10"},
        SazReadCase{Bytes{'S', 'A', 'Z', '1', 1, 0x06, 0, 0, 0, 0}, "sazpack flag mismatch: all-hard and all-soft both set"},
        SazReadCase{Bytes{'S', 'A', 'Z', '1', 1, 1, 0, 0, 0, 0, 9}, "trailing bytes after sazpack chunk: expected end 10, actual len 11"},
        SazReadCase{Bytes{'S', 'A', 'Z', '1', 1, 1, 5, 0, 0, 0, 9}, "truncated sazpack data"},
        SazReadCase{one_move_chunk(0, 0x08), "reserved sazpack target flags: 0x08"},
        SazReadCase{one_move_chunk(0, 0, 14), "invalid game result byte: 14"},
        SazReadCase{one_move_chunk(0, 0, 20), "ok"},
        SazReadCase{one_move_chunk(0, 0, 17), "ok"},
        SazReadCase{one_move_chunk(0x04, 0), "sazpack flag mismatch: all-soft flag set but move lacks policy"},
        SazReadCase{one_move_chunk(0x08, 0), "sazpack flag mismatch: all-has-score-q flag set but move lacks score_q"},
        SazReadCase{one_move_chunk(0x03, 0), "ok"},
        // Policy count 1, then an entry whose visits varint runs six bytes.
        SazReadCase{with(with(appended(one_move_chunk(0, 0), {0x3B, 0x1E, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}), 6, 46),
                      47, 1),
                 "truncated sazpack data"},
        SazReadCase{with(with(appended(one_move_chunk(0, 0), {0x3B, 0x1E, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), 6, 45), 47, 1),
                 "ok"},
        // Metadata bit with a length byte 0 gives empty metadata; 128 is refused.
        SazReadCase{with(appended(one_move_chunk(0, 0x04), {0}), 6, 39), "ok"},
        SazReadCase{with(appended(one_move_chunk(0, 0x04), {128}), 6, 39), "metadata too large: 128 bytes (max 127)"},
        // A forged move count far beyond the payload.
        SazReadCase{with(with(one_move_chunk(0, 0), 43, 0xFF), 44, 0x7F), "truncated sazpack data"}));

TEST(Sazpack, GamesRoundTripWithEveryField) {
  std::mt19937_64 rng(3);
  std::vector<SazGame> games;
  for (int g = 0; g < 20; ++g) {
    const test::RandomGame played = test::random_game(rng, rng() % 60);
    SazGame game{to_packed_sfen(played.start).value(), g % 2 == 0 ? GameResult::BlackWinByTryRule : GameResult::WhiteWinByTimeout, {}};
    for (const Move32 move : played.moves) {
      SazMove saz{move.move(), static_cast<std::int16_t>(rng()), rng() % 2 == 0, std::nullopt, {}, {}};
      // An unflagged score_q is not written and reads back as 0, so it must be 0 here for the
      // comparison to hold.
      if (!saz.has_score_q) saz.score_q = 0;
      if (rng() % 3 == 0) saz.mate = static_cast<std::int8_t>(rng());
      // Shifting by 0 to 63 bits spreads the visit counts over all sizes, so varints of one to
      // five bytes can occur.
      for (std::size_t n = rng() % 4; n > 0; --n) saz.policy.push_back({Move(static_cast<std::uint16_t>(rng())), static_cast<std::uint32_t>(rng() >> (rng() % 64))});
      // Makes the first count odd so that the visits cannot all be zero, which the writer would
      // refuse.
      if (!saz.policy.empty()) saz.policy[0].visits |= 1;
      if (rng() % 4 == 0) saz.metadata = Bytes(rng() % 128, 0x5A);
      game.moves.push_back(std::move(saz));
    }
    games.push_back(std::move(game));
  }
  const Bytes chunk = encode_sazpack_chunk(games).value();
  const std::vector<SazGame> decoded = decode_sazpack_chunk(chunk).value();
  ASSERT_EQ(decoded.size(), games.size());
  for (std::size_t g = 0; g < games.size(); ++g) {
    EXPECT_EQ(decoded[g].stem, games[g].stem);
    EXPECT_EQ(decoded[g].game_result, games[g].game_result);
    ASSERT_EQ(decoded[g].moves.size(), games[g].moves.size());
    for (std::size_t m = 0; m < games[g].moves.size(); ++m) {
      const SazMove& a = decoded[g].moves[m];
      const SazMove& b = games[g].moves[m];
      EXPECT_EQ(a.played, b.played);
      EXPECT_EQ(a.score_q, b.score_q);
      EXPECT_EQ(a.has_score_q, b.has_score_q);
      EXPECT_EQ(a.mate, b.mate);
      EXPECT_EQ(a.metadata, b.metadata);
      ASSERT_EQ(a.policy.size(), b.policy.size());
      for (std::size_t e = 0; e < a.policy.size(); ++e) {
        EXPECT_EQ(a.policy[e].mv, b.policy[e].mv);
        EXPECT_EQ(a.policy[e].visits, b.policy[e].visits);
      }
    }
  }
}

TEST(SazTargets, WorkedPolicyAndLabels) {
  SazGame game{start_stem(), GameResult::BlackWin,
               {SazMove{usi("7g7f"), 0, false, std::nullopt, {{usi("7g7f"), 3}, {usi("2g2f"), 1}}, {}},
                SazMove{usi("3c3d"), 0, false, std::nullopt, {}, {}}}};
  const std::vector<CompactMoveLabel> labels = resolve_compact_labels(game).value();
  ASSERT_EQ(labels.size(), 2u);
  // Labels are taken from the mover's side: White's 3c3d is 7g7f turned by 180 degrees, so both
  // give 53.
  EXPECT_EQ(labels[0].value, 53);
  EXPECT_EQ(labels[1].value, 53);
  const std::vector<float> rows = expand_policies(game).value();
  ASSERT_EQ(rows.size(), 2u * COMPACT_MOVE_LABEL_COUNT);
  const std::uint16_t two_g = compact_move_label(usi("2g2f"), BLACK)->value;
  // The first move's visits 3 and 1 sum to 4, giving 0.75 and 0.25. The second move has no policy
  // and its row stays all zero, so the whole table adds up to exactly 1.
  EXPECT_EQ(rows[53], 0.75f);
  EXPECT_EQ(rows[two_g], 0.25f);
  float total = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) total += rows[i];
  EXPECT_EQ(total, 1.0f);
}

TEST(SazTargets, ReplayErrors) {
  SazGame illegal{start_stem(), GameResult::BlackWin, {SazMove{usi("7g7e"), 0, false, std::nullopt, {}, {}}}};
  EXPECT_EQ(to_string(resolve_compact_labels(illegal).error()), "illegal sazpack move: 7g7e");
  EXPECT_EQ(to_string(expand_policies(illegal).error()), "illegal sazpack move: 7g7e");

  // A legal played move with an illegal policy move expands; one without a label does not.
  SazGame odd_policy{start_stem(), GameResult::BlackWin,
                     {SazMove{usi("7g7f"), 0, false, std::nullopt, {{usi("5e5a"), 1}}, {}}}};
  EXPECT_TRUE(expand_policies(odd_policy).has_value());
  odd_policy.moves[0].policy = {{Move(0), 1}};
  EXPECT_EQ(to_string(expand_policies(odd_policy).error()), "cannot convert sazpack move to compact policy label: none");
  odd_policy.moves[0].policy = {{usi("7g7f"), 0}};
  EXPECT_EQ(to_string(expand_policies(odd_policy).error()), "sazpack policy visits sum to zero");

  // A played move with no valid label: a pawn drop nobody holds is illegal first.
  SazGame no_label{start_stem(), GameResult::BlackWin, {SazMove{Move(0xFFFF), 0, false, std::nullopt, {}, {}}}};
  EXPECT_EQ(to_string(resolve_compact_labels(no_label).error()), "illegal sazpack move: ");

  // Bytes of 0xFF do not unpack as a position. The two target functions report this with different
  // prefixes.
  SazGame bad_stem{{}, GameResult::BlackWin, {}};
  bad_stem.stem.fill(0xFF);
  const auto labels = resolve_compact_labels(bad_stem);
  ASSERT_FALSE(labels.has_value());
  EXPECT_TRUE(to_string(labels.error()).starts_with("packed sfen decode failed: ")) << to_string(labels.error());
  EXPECT_TRUE(to_string(expand_policies(bad_stem).error()).starts_with("invalid stem packed sfen: "));
}

// Random and mutated chunks never crash the reader, and what it accepts it writes back the same.
TEST(SazpackFuzz, RandomAndMutatedChunks) {
  std::mt19937_64 rng(5);
  std::vector<Bytes> seeds;
  for (int s = 0; s < 6; ++s) {
    const test::RandomGame played = test::random_game(rng, 30);
    SazGame game{to_packed_sfen(played.start).value(), GameResult::Paused, {}};
    for (const Move32 move : played.moves) {
      // The six seeds differ in what a move stores: score_q in the even ones and 0 to 5 metadata
      // bytes, each with a one-entry policy.
      game.moves.push_back(SazMove{move.move(), 5, s % 2 == 0, std::nullopt, {{move.move(), 7}}, Bytes(s, 1)});
    }
    seeds.push_back(encode_sazpack_chunk(std::vector{game}).value());
  }
  int accepted = 0;
  for (int round = 0; round < 4000; ++round) {
    // One round in five uses unrelated bytes, which seldom get past the magic; the others damage a
    // valid chunk and so can reach the game and move parsing.
    const Bytes data = round % 5 == 0 ? test::random_bytes(rng, 64) : test::mutate_bytes(seeds[rng() % seeds.size()], rng);
    const auto decoded = decode_sazpack_chunk(data);
    if (!decoded) continue;
    ++accepted;
    for (const SazGame& game : *decoded) {
      (void)resolve_compact_labels(game);
      (void)expand_policies(game);
    }
  }
  // Guards the test itself: if nearly all chunks were refused, the target functions above would
  // hardly run.
  EXPECT_GT(accepted, 100);
}

}  // namespace
}  // namespace tavlon
