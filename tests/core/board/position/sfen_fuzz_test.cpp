#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>

#include "support/brute_force_perft.h"
#include "support/fuzz_settings.h"
#include "board/position/handicap_preset.h"
#include "board/position/parser.h"

namespace tavlon {
namespace {

constexpr std::array<std::string_view, 6> SEEDS{
    START_SFEN,
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
    "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1",
    "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124",
    "4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L18P 65535",
    "9/9/9/9/9/9/9/9/9 w - 0",
};

// Pieces of SFEN grammar, white space of several kinds and bytes that are not UTF-8.
constexpr std::array<std::string_view, 28> SFEN_FRAGMENTS{
    "/", "+", "-", " ", "\t", "\xe3\x80\x80", "\xc2\x85", "1", "9", "0", "P", "p", "K", "k", "+R",
    "G", "b", "w", "18", "99999", "4294967296", "\xff", "\xe6\xad", "\xe6\xad\xa9", "\x80", "\0",
    "moves", "+G",
};

std::string mutate_sfen(std::string text, std::mt19937_64& rng) {
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < edits; ++i) {
    const std::size_t pos = text.empty() ? 0 : rng() % (text.size() + 1);
    switch (rng() % 5) {
      case 0: text.insert(pos, SFEN_FRAGMENTS[rng() % SFEN_FRAGMENTS.size()]); break;
      case 1:
        if (pos < text.size()) text.erase(pos, 1 + rng() % 3);
        break;
      case 2:
        if (pos < text.size()) text[pos] = static_cast<char>(rng() % 256);
        break;
      case 3: text.resize(pos); break;
      default: text.insert(pos, text.substr(pos, rng() % 12)); break;
    }
  }
  return text;
}

// A syntactically valid SFEN of random pieces: kings may be missing or doubled, pawns doubled
// or on dead squares, and the side not to move may be in check.
std::string random_position(std::mt19937_64& rng) {
  static constexpr std::string_view PIECES = "PLNSBRGKplnsbrgk";
  static constexpr std::string_view PROMOTABLE = "PLNSBRplnsbr";
  std::string text;
  for (int rank = 0; rank < 9; ++rank) {
    if (rank != 0) text += '/';
    int empty = 0;
    for (int file = 0; file < 9; ++file) {
      if (rng() % 3 != 0) {
        ++empty;
        continue;
      }
      if (empty != 0) text += static_cast<char>('0' + empty);
      empty = 0;
      if (rng() % 4 == 0) {
        text += '+';
        text += PROMOTABLE[rng() % PROMOTABLE.size()];
      } else {
        text += PIECES[rng() % PIECES.size()];
      }
    }
    if (empty != 0) text += static_cast<char>('0' + empty);
  }
  text += rng() % 2 == 0 ? " b " : " w ";
  const std::string_view hands[] = {"-", "P", "2p", "RBGSNLPrbgsnlp", "3R3b7G7s7N7l31P"};
  text += hands[rng() % std::size(hands)];
  text += " 1";
  return text;
}

std::string random_sfen_text(std::mt19937_64& rng) {
  std::string text;
  const std::size_t length = rng() % 80;
  while (text.size() < length) text += SFEN_FRAGMENTS[rng() % SFEN_FRAGMENTS.size()];
  return text;
}

// Every accepted text prints back to an SFEN that parses to the same parts, and every move of
// the resulting position is made and taken back exactly; refused texts only give a message.
void exercise(const std::string& text) {
  const auto state = parse_sfen(text);
  if (!state) {
    EXPECT_FALSE(to_string(state.error()).empty());
    EXPECT_FALSE(debug_string(state.error()).empty());
    return;
  }
  const std::string printed = state->to_sfen(true);
  const auto reparsed = parse_sfen(printed);
  ASSERT_TRUE(reparsed.has_value()) << printed;
  EXPECT_EQ(*reparsed, *state) << printed;
  Position position = Position::from_position_state(*state);
  EXPECT_EQ(position.to_sfen(), printed);
  brute_force::for_each_legal_move(position, [&](Move32 move) {
    const Position saved = position;
    position.do_move(move);
    ASSERT_TRUE(position.undo_move().has_value());
    ASSERT_EQ(position, saved) << move.move().to_usi() << " on " << printed;
  });
}

TEST(SfenFuzz, MutatedAndRandomTextsNeverCrash) {
  const uint64_t seed = fuzz::seed(20151225);
  const uint64_t rounds = fuzz::iterations(6000);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  uint64_t accepted = 0;
  for (uint64_t round = 0; round < rounds; ++round) {
    std::string text;
    switch (round % 4) {
      case 0: text = random_sfen_text(rng); break;
      case 1: text = random_position(rng); break;
      case 2: text = mutate_sfen(random_position(rng), rng); break;
      default: text = mutate_sfen(std::string(SEEDS[rng() % SEEDS.size()]), rng); break;
    }
    accepted += parse_sfen(text).has_value();
    exercise(text);
    if (HasFatalFailure()) return;
  }
  // The mutations must leave enough texts valid for the position checks to mean something.
  EXPECT_GT(accepted, rounds / 4);
}

}  // namespace
}  // namespace tavlon
