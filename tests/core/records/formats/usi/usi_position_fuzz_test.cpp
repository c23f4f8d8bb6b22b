/*
 * Feeds the USI position parser valid, damaged and random command texts and checks that each
 * outcome is consistent with itself. Short random games supply the valid commands, which are
 * checked as they are and then serve as stock for mutation. One generator runs through all of it,
 * so adding or reordering a draw changes every text that follows for the same seed.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "support/brute_force_perft.h"
#include "support/fuzz_settings.h"
#include "board/position/handicap_preset.h"
#include "records/formats/usi/usi_position.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

// Valid commands from short random games, which the mutations below then damage.
std::vector<std::string> random_position_commands(std::mt19937_64& rng) {
  std::vector<std::string> commands;
  for (const std::string_view start :
       {START_SFEN, std::string_view("l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1")}) {
    for (int game = 0; game < 3; ++game) {
      Position position = *Position::from_sfen(start);
      const std::string moves = brute_force::play_random_line(position, rng, 12);
      // There is no space before the second placeholder, so the move string has to bring its own
      // leading separator.
      commands.push_back(format_text("position sfen {} moves{}", start, moves));
    }
  }
  return commands;
}

constexpr std::array<std::string_view, 24> POSITION_TOKENS{
    "position", "startpos", "sfen", "moves", "b", "w", "-", "1", "007", "65536", "7g7f", "3c3d", "P*5e",
    "8h2b+", "resign", "none", "0000", "win", "\u3000", "\t", "\xff", "\xe3\x80", "+", "9/9/9/9/9/9/9/9/9",
};

std::string mutate_position_text(std::string text, std::mt19937_64& rng) {
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < edits; ++i) {
    // Ranges from 0 to size inclusive, so an insertion can append. The erase and bit-flip cases
    // skip pos == size, where there is no character to change.
    const std::size_t pos = text.empty() ? 0 : rng() % (text.size() + 1);
    switch (rng() % 5) {
      case 0:  // a random byte, possibly starting or breaking a UTF-8 sequence
        text.insert(pos, 1, static_cast<char>(rng() % 256));
        break;
      case 1:
        if (pos < text.size()) text.erase(pos, 1 + rng() % 6);
        break;
      case 2:
        text.insert(pos, POSITION_TOKENS[rng() % POSITION_TOKENS.size()]);
        break;
      case 3:
        if (pos < text.size()) text[pos] = static_cast<char>(text[pos] ^ (1 << (rng() % 8)));
        break;
      default:
        // pos never exceeds the size, so this only cuts; 0 empties the text, and later edits can
        // then only insert.
        text.resize(pos);
        break;
    }
  }
  return text;
}

std::string random_tokens(std::mt19937_64& rng) {
  std::string text;
  const int count = static_cast<int>(rng() % 10);
  for (int i = 0; i < count; ++i) {
    text += POSITION_TOKENS[rng() % POSITION_TOKENS.size()];
    text += rng() % 4 == 0 ? "\u2003" : " ";
  }
  return text;
}

// A parse either fails with a message that quotes the whole text, or its parts describe the
// position it returns: the final SFEN, one state per move, and a replay from the parts alone.
void check_position_text(const std::string& text) {
  auto result = UsiPositionParts::parse(text);
  if (!result) {
    const std::string message = to_string(result.error());
    // The message for empty input quotes nothing, so a text holding just a tab, for example, would
    // not be found in it.
    if (result.error().kind() != UsiPositionError::Kind::Empty) {
      EXPECT_NE(message.find(text), std::string::npos) << message;
    }
    return;
  }
  const UsiPositionParts& parts = result->parts;
  EXPECT_EQ(parts.final_sfen, result->position.to_sfen());
  EXPECT_EQ(result->position.state_index(), parts.moves.size());
  // Rebuilds the command in one plain form, whatever prefix or spacing the input had; without
  // moves it ends in a bare "moves".
  std::string replay = "sfen " + parts.initial_sfen + " moves";
  for (const Move move : parts.moves) replay += ' ' + move.to_usi();
  const auto again = UsiPositionParts::parse(replay);
  // Returns from this helper alone, so the fuzz loop goes on to the next text.
  ASSERT_TRUE(again.has_value()) << replay;
  EXPECT_EQ(again->parts, parts);
}

TEST(UsiPositionFuzz, MutatedAndRandomCommandsNeverCrash) {
  const uint64_t seed = fuzz::seed(20240607);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  const std::vector<std::string> commands = random_position_commands(rng);
  for (const std::string& command : commands) check_position_text(command);
  const uint64_t rounds = fuzz::iterations(4000);
  for (uint64_t i = 0; i < rounds; ++i) {
    // Rounds 0, 3, 6 and so on use random tokens. Out of 4000 rounds that makes 1334 token texts
    // and 2666 damaged commands.
    const std::string text =
        i % 3 == 0 ? random_tokens(rng) : mutate_position_text(commands[rng() % commands.size()], rng);
    SCOPED_TRACE(text);
    check_position_text(text);
  }
}

}  // namespace
}  // namespace tavlon
