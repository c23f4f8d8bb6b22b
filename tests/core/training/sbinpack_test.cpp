/*
 * Turns chains of moves and scores into SBN2 blocks and back, and pins both the exact bytes and
 * the texts of the errors. Most tests build a chain from a position and a move list, encode it,
 * then decode the bytes and compare the chains. The failure tests either feed bad moves or
 * positions to the builder, edit a finished chain before encoding it, or patch the bytes of a
 * valid one-move block before decoding. The fuzz test at the end runs the same encode and decode
 * loop over random and mutated blocks.
 */
#include "training/sbinpack.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/byte_fuzz.h"
#include "support/positions.h"
#include "support/random_games.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

using test_positions::position_of;

// Pairs the moves with the evals by position, so evals must hold at least as many values as there
// are moves. Evals beyond the last move are ignored.
std::vector<SbinpackEntry> entries_of(std::initializer_list<const char*> moves, std::vector<std::int16_t> evals) {
  std::vector<SbinpackEntry> entries;
  std::size_t i = 0;
  for (const char* usi : moves) entries.push_back({evals[i++], Move::from_usi(usi).value()});
  return entries;
}

// Metadata is left empty, and value() throws if the chain cannot be built, so this suits only
// chains that are expected to be valid. Tests of building errors call from_position directly.
SbinpackChain chain_of(const Position& start, std::initializer_list<const char*> moves, std::vector<std::int16_t> evals,
                       std::int16_t stem_score = 0, GameResult result = GameResult::BlackWin) {
  return SbinpackChain::from_position(start, entries_of(moves, evals), stem_score, {}, result).value();
}

// Success collapses to "ok" whatever chains were decoded, which lets one string comparison serve
// both good and bad input.
std::string error_text(const std::expected<std::vector<SbinpackChain>, SbinpackError>& decoded) {
  return decoded ? std::string("ok") : format_text("{:?}", decoded.error());
}

// The evals 50, -30, 80 are brought to one side by flipping every second sign, giving 50, 30, 80.
// Their steps from 0 are 50, -20 and 50. Zigzag maps n to 2n when it is not negative and to -2n-1
// otherwise, so the score bytes are 100 (0x64), 39 (0x27) and 100 (0x64).
TEST(Sbinpack, ScoresAreZigzagDeltasWithTheSignAlternating) {
  const SbinpackChain chain = chain_of(Position(), {"7g7f", "3c3d", "2g2f"}, {50, -30, 80});
  const Bytes bytes = encode_sbinpack_chains(std::vector{chain}).value();
  // Block header, chain header (39 bytes, empty metadata), the count, then index and score
  // varints per move: 7g7f is index 4 in the start position.
  ASSERT_EQ(bytes.size(), 8u + 39u + 2u + 6u);
  // The length after the magic is little-endian and leaves out the 8 header bytes: 39 + 2 + 6 =
  // 47.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{'S', 'B', 'N', '2', 47, 0, 0, 0}));
  EXPECT_EQ(bytes[8 + 36], 1);  // ply 1, result BLACK_WIN
  // Bytes 34 and 35 hold the first move, low byte first: 7g7f is 60 << 7 | 59 = 0x1E3B. The move
  // is also the first entry of the list that follows the count.
  EXPECT_EQ(bytes[8 + 34], 0x3B);
  EXPECT_EQ(bytes[8 + 35], 0x1E);
  EXPECT_EQ(bytes[8 + 39], 3);
  EXPECT_EQ(bytes[8 + 41], 0x04);
  EXPECT_EQ(bytes[8 + 42], 0x64);
  EXPECT_EQ(bytes[8 + 44], 0x27);
  EXPECT_EQ(bytes[8 + 46], 0x64);
  const std::vector<SbinpackChain> decoded = decode_sbinpack_bytes(bytes).value();
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_EQ(decoded[0], chain);
}

TEST(Sbinpack, RandomGamesRoundTrip) {
  std::mt19937_64 rng(17);
  std::vector<SbinpackChain> chains;
  for (int g = 0; g < 40; ++g) {
    const test::RandomGame game = test::random_game(rng, rng() % 150, test::random_position(rng, rng() % 8));
    std::vector<SbinpackEntry> entries;
    for (const Move32 move : game.moves) entries.push_back({static_cast<std::int16_t>(rng()), move.move()});
    // The value range up to 21 has gaps at 14, 15, 18 and 19. Those draws fall back to a valid
    // result, so no chain is lost to a bad number.
    const auto result = game_result_from_value(static_cast<std::uint8_t>(rng() % 22)).value_or(GameResult::WhiteWinByTryRule);
    // Lengths run from 0 to 127, the largest the format takes.
    Bytes metadata(rng() % 128, static_cast<std::uint8_t>(g));
    chains.push_back(SbinpackChain::from_position(game.start, entries, static_cast<std::int16_t>(rng()), metadata, result).value());
    EXPECT_EQ(chains.back().result(), result);
  }
  const Bytes bytes = encode_sbinpack_chains(chains).value();
  EXPECT_EQ(decode_sbinpack_bytes(bytes).value(), chains);
}

// A chain here takes 39 + 2 + 4 = 45 bytes. Under a limit of 60 two of them do not fit together,
// so the three chains need three blocks, and the two extra headers add 16 bytes.
TEST(Sbinpack, OversizedPayloadSplitsIntoBlocks) {
  std::vector<SbinpackChain> chains;
  for (int i = 0; i < 3; ++i) chains.push_back(chain_of(Position(), {"7g7f", "3c3d"}, {1, 2}));
  const Bytes one_block = encode_sbinpack_chains(chains).value();
  const Bytes split = encode_sbinpack_chains(chains, 60).value();
  EXPECT_EQ(split.size(), one_block.size() + 16);
  EXPECT_EQ(std::ranges::search(split, std::string_view("SBN2")).begin(), split.begin());
  EXPECT_EQ(decode_sbinpack_bytes(split).value(), chains);
}

TEST(Sbinpack, ChainHeaderFields) {
  // Move number 1200 is beyond what the ply field keeps, so it is capped at 1023. With no moves,
  // first_move is 0.
  Position late = position_of("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1200");
  const SbinpackChain chain = chain_of(late, {}, {}, -5, GameResult::BlackWinByTryRule);
  EXPECT_EQ(chain.first_move, 0);
  EXPECT_EQ(chain.ply(), 1023);
  EXPECT_EQ(chain.result(), GameResult::BlackWinByTryRule);
  EXPECT_EQ(decode_sbinpack_bytes(encode_sbinpack_chains(std::vector{chain}).value()).value(), std::vector{chain});
}

TEST(Sbinpack, LongLinesKeepTheFirst65535Moves) {
  Position kings = position_of("4k4/9/9/9/9/9/9/9/4K4 b - 1");
  std::vector<SbinpackEntry> entries;
  // Both kings step out and back, so the starting setup returns after four moves and the cycle
  // stays legal for 70000 entries. The move count takes two bytes, hence the cut at 65535.
  constexpr const char* SHUFFLE[] = {"5i5h", "5a5b", "5h5i", "5b5a"};
  for (std::size_t i = 0; i < 70000; ++i) entries.push_back({0, Move::from_usi(SHUFFLE[i % 4]).value()});
  const SbinpackChain chain = SbinpackChain::from_position(kings, entries, 0, {}, GameResult::DrawByRepetition).value();
  const std::vector<SbinpackChain> decoded = decode_sbinpack_bytes(encode_sbinpack_chains(std::vector{chain}).value()).value();
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_EQ(decoded[0].moves.size(), 65535u);
}

TEST(Sbinpack, ChainBuildingErrors) {
  const Position start;
  // The second entry has no eval and is also an illegal two-square pawn step. The missing eval is
  // the error reported, with the zero-based index of its entry.
  const auto missing = SbinpackChain::from_position(
      start, std::vector<SbinpackEntry>{{1, Move::from_usi("7g7f").value()}, {std::nullopt, Move::from_usi("3c3e").value()}}, 0, {},
      GameResult::BlackWin);
  EXPECT_EQ(format_text("{:?}", missing.error()), "MissingEval(1)");
  // The illegal move is refused before it is made; an empty origin has no piece to widen.
  const auto illegal = SbinpackChain::from_position(
      start, std::vector<SbinpackEntry>{{1, Move::from_usi("7g7f").value()}, {1, Move::from_usi("7f7e").value()}}, 0, {},
      GameResult::BlackWin);
  // The number reported equals the 16-bit move, so the piece bits from bit 16 up are zero.
  EXPECT_EQ(format_text("{:?}", illegal.error()), format_text("UnencodableMove(Move32({}))", Move::from_usi("7f7e")->raw()));
  const auto too_many = SbinpackChain::from_position(position_of("4k4/9/9/9/9/9/9/9/4K4 b 19P 1"), {}, 0, {},
                                                     GameResult::BlackWin);
  EXPECT_EQ(format_text("{:?}", too_many.error()),
            "UnencodablePosition(\"position cannot be encoded in 32 bytes: 19 pawns where the standard set has 18\")");

  SbinpackChain wrong_stem = chain_of(position_of("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"), {}, {});
  // Adding the move by hand bypasses from_position, so the encoder has to notice that Black's 7g7f
  // does not fit a position with White to move. The number is 7739 for the move plus 1 << 16 for
  // the black pawn.
  wrong_stem.moves.push_back({Position().move32_from_move(Move::from_usi("7g7f").value()), 0});
  EXPECT_EQ(format_text("{:?}", encode_sbinpack_chains(std::vector{wrong_stem}).error()), "UnencodableMove(Move32(73275))");
  SbinpackChain big = chain_of(start, {}, {});
  big.metadata.assign(200, 0);
  EXPECT_EQ(format_text("{:?}", encode_sbinpack_chains(std::vector{big}).error()), "MetadataTooLarge { len: 200, max: 127 }");
}

// One chain of 7g7f from the start position, with metadata of the given length.
Bytes one_move_block() { return encode_sbinpack_chains(std::vector{chain_of(Position(), {"7g7f"}, {0})}).value(); }

// Takes the block by value, so the caller's bytes stay as they were and calls can be nested. The
// index must lie inside the block.
Bytes with_byte(Bytes bytes, std::size_t index, std::uint8_t value) {
  bytes[index] = value;
  return bytes;
}

// Input bytes and the error_text expected for them.
struct DecodeCase {
  Bytes data;
  std::string text;
};

class SbinpackDecodeErrors : public testing::TestWithParam<DecodeCase> {};

TEST_P(SbinpackDecodeErrors, Report) { EXPECT_EQ(error_text(decode_sbinpack_bytes(GetParam().data)), GetParam().text); }

Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Replaces the move record of one_move_block (index 0x04, score 0x00) by `record`.
Bytes with_record(const Bytes& record) {
  Bytes block = one_move_block();
  // Dropping the last two bytes removes index and score but leaves the move count at 1, so the
  // decoder still looks for one record. The length must then be rewritten to match, and only its
  // low byte is, which is enough while the payload stays below 256 bytes.
  block.resize(block.size() - 2);
  block = cat(block, record);
  const auto length = static_cast<std::uint32_t>(block.size() - 8);
  block[4] = static_cast<std::uint8_t>(length);
  return block;
}

// Empty input and an empty block are valid, but a partial header after a good block fails the
// whole input. The one-move block has a payload of 43 bytes, so lengths of 47 and 48 run past its
// end. The start position has 30 legal moves, making 29 the last valid index. The varint 0x80 0x80
// 0x04 is 4 << 14 = 65536, which is reported in full and not wrapped to 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Blocks, SbinpackDecodeErrors,
    testing::Values(DecodeCase{{}, "ok"}, DecodeCase{{'S', 'B', 'N', '2', 0, 0, 0, 0}, "ok"},
                    DecodeCase{cat(one_move_block(), {'S', 'B', 'N'}), "Truncated"},
                    DecodeCase{cat(one_move_block(), {'S', 'B', 'N', '2', 0, 0, 0}), "Truncated"},
                    DecodeCase{{'S', 'B', 'N', '1', 0, 0, 0, 0}, "InvalidMagic"},
                    DecodeCase{{'S', 'B', 'N', '2', 1, 0, 0, 0}, "Truncated"},
                    DecodeCase{with_byte(one_move_block(), 8 + 38, 200), "MetadataTooLarge { len: 200, max: 127 }"},
                    DecodeCase{with_byte(one_move_block(), 4, 47), "Truncated"},
                    DecodeCase{with_byte(with_byte(one_move_block(), 4, 48), 8 + 39, 0), "Truncated"},
                    DecodeCase{with_record({0x80, 0x80, 0x04, 0x00}), "InvalidMoveIndex(65536)"},
                    DecodeCase{with_record({30, 0x00}), "InvalidMoveIndex(30)"},
                    DecodeCase{with_record({29, 0x00}), "ok"},
                    DecodeCase{with_record({0x84, 0x80, 0x80, 0x80, 0x80, 0x00}), "Truncated"},
                    DecodeCase{with_byte(one_move_block(), 8, 0xFF), "PackedSfen(InvalidCursor)"}));

// Random and mutated blocks never crash the decoder, and what it accepts it encodes back into
// the same chains.
TEST(SbinpackFuzz, RandomAndMutatedBlocks) {
  std::mt19937_64 rng(23);
  std::vector<Bytes> seeds;
  for (int s = 0; s < 6; ++s) {
    const test::RandomGame game = test::random_game(rng, 40, test::random_position(rng, rng() % 20));
    std::vector<SbinpackEntry> entries;
    for (const Move32 move : game.moves) entries.push_back({static_cast<std::int16_t>(rng()), move.move()});
    seeds.push_back(encode_sbinpack_chains(std::vector{SbinpackChain::from_position(game.start, entries, 3, Bytes(s, 9), GameResult::Paused).value()}).value());
  }
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    // One round in five uses pure noise; the others mutate a valid block, which gets further into
    // the decoder.
    const Bytes data = round % 5 == 0 ? test::random_bytes(rng, 64) : test::mutate_bytes(seeds[rng() % seeds.size()], rng);
    const auto decoded = decode_sbinpack_bytes(data);
    if (!decoded) continue;
    ++accepted;
    for (const SbinpackChain& chain : *decoded) {
      const auto again = encode_sbinpack_chains(std::vector{chain});
      if (!again) continue;  // a stem beyond 38 pieces cannot be moved past its count
      const auto redecoded = decode_sbinpack_bytes(*again);
      ASSERT_TRUE(redecoded.has_value());
      EXPECT_EQ(redecoded->front().moves, chain.moves);
    }
  }
  // Keeps the loop above from passing without having checked anything because nearly all input was
  // refused.
  EXPECT_GT(accepted, 100);
}

}  // namespace
}  // namespace tavlon
