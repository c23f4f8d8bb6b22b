/*
 * Feeds random and damaged USI position commands to the record reader and checks that each one
 * either fails with a message or survives being written and read again. Short random games give
 * valid commands, the mutator edits their text, and every resulting string goes through one
 * checker. A single seeded engine is passed by reference through all the steps, so runs repeat,
 * and one extra draw changes every input after it.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "board/position/handicap_preset.h"
#include "records/formats/usi/usi_record.h"
#include "support/brute_force_perft.h"

namespace tavlon {
namespace {

constexpr std::array<std::string_view, 26> RECORD_TOKENS{
    "position", "startpos", "sfen", "moves", "b", "w", "-", "1", "65535", "7g7f", "3c3d", "P*5e", "8h2b+",
    "resign", "RESIGN", "win", "none", "0000", "sennichite", "\u3000", "\t", "\xff", "\xe3\x80", "+",
    "9/9/9/9/9/9/9/9/9", "4k4/9/9/9/9/9/9/9/4K4",
};

// Commands of short random games with a terminal token, which the mutations then damage.
std::vector<std::string> random_record_commands(std::mt19937_64& rng) {
  std::vector<std::string> commands;
  for (int game = 0; game < 6; ++game) {
    Position position;
    std::string command = "position startpos moves" + brute_force::play_random_line(position, rng, 16);
    // The capital letter makes half the games end in a spelling that only a case-blind token match
    // accepts.
    command += game % 2 == 0 ? " resign" : " Sennichite";
    commands.push_back(command);
  }
  return commands;
}

std::string mutate_record_text(std::string text, std::mt19937_64& rng) {
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < edits; ++i) {
    // pos may equal the size: insert then appends and resize changes nothing, but the bit flip
    // needs a real character and checks first.
    const std::size_t pos = text.empty() ? 0 : rng() % (text.size() + 1);
    switch (rng() % 5) {
      case 0: text.insert(pos, 1, static_cast<char>(rng() % 256)); break;
      case 1:
        if (pos < text.size()) text.erase(pos, 1 + rng() % 6);
        break;
      case 2: text.insert(pos, " " + std::string(RECORD_TOKENS[rng() % RECORD_TOKENS.size()]) + " "); break;
      case 3:
        if (pos < text.size()) text[pos] = static_cast<char>(text[pos] ^ (1 << (rng() % 8)));
        break;
      default: text.resize(pos); break;
    }
  }
  return text;
}

// A read either fails with a message, or gives a record that writes a command reading back to
// the same main line and terminal.
void check_record_text(const std::string& text, bool allow_special) {
  const auto record = record_from_usi_position(text, allow_special);
  if (!record) {
    EXPECT_FALSE(to_string(record.error()).empty());
    return;
  }
  const auto written = record_to_usi_position(*record, true);
  ASSERT_TRUE(written.has_value()) << to_string(written.error());
  const auto again = record_from_usi_position(*written, true);
  ASSERT_TRUE(again.has_value()) << *written;
  EXPECT_EQ(again->main_line_ids().size(), record->main_line_ids().size());
  EXPECT_EQ(again->result(), record->result());
  // Equal counts and results would still let a changed move through; comparing the two texts
  // catches it.
  EXPECT_EQ(record_to_usi_position(*again, true), written);
}

TEST(UsiRecordFuzz, MutatedAndRandomCommandsNeverCrash) {
  std::mt19937_64 rng(20241214);
  const std::vector<std::string> commands = random_record_commands(rng);
  for (const std::string& command : commands) check_record_text(command, true);
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    if (i % 3 == 0) {
      for (int count = static_cast<int>(rng() % 10); count > 0; --count) {
        text += RECORD_TOKENS[rng() % RECORD_TOKENS.size()];
        text += rng() % 4 == 0 ? "\u2003" : " ";
      }
    } else {
      text = mutate_record_text(commands[rng() % commands.size()], rng);
    }
    SCOPED_TRACE(text);
    // The mode alternates by 2 and the kind of text by 3, so both kinds are read in both modes.
    check_record_text(text, i % 2 == 0);
  }
}

}  // namespace
}  // namespace tavlon
