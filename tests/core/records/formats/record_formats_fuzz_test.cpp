/*
 * Feeds damaged fixture texts and random strings of grammar pieces to the CSA and JKF readers, and
 * checks that whatever reads can be written and read again. Rounds rotate through four cases, 375
 * each: mutated CSA, mutated JKF, random CSA, random JKF. One generator with a fixed seed drives
 * every choice, so an added or removed draw changes all texts after it.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "records/formats/csa/csa_record.h"
#include "records/formats/jkf/jkf_record.h"
#include "core/records/formats/record_samples.h"

namespace tavlon {
namespace {

// Pieces of both formats' grammar, white space and bytes that are not UTF-8.
constexpr std::array<std::string_view, 40> RECORD_FRAGMENTS{
    "\n", ",", "+", "-", "%", "'*", "'**評価値=", "$", ":", "P1", "PI", "P+", "P-", "00AL", "00FU", "T", "T=",
    "+7776FU", "-3334FU", "%TORYO", " * ", "-OU", "\r", "\xEF\xBB\xBF", "\xe3\x80\x80", "\xff", "\xe6\xad",
    "{", "}", "[", "]", "\"", "\"forks\":[[", "\"move\":", "\"x\":", "18446744073709551616", "-1", "1e3",
    "null", "\\u0000",
};

std::string mutate_record(std::string text, std::mt19937_64& rng) {
  const int edits = 1 + static_cast<int>(rng() % 6);
  for (int i = 0; i < edits; ++i) {
    // The position may equal the size, which insert, resize and substr accept; the erase and
    // overwrite cases need a byte there and skip it.
    const std::size_t pos = text.empty() ? 0 : rng() % (text.size() + 1);
    switch (rng() % 5) {
      case 0: text.insert(pos, RECORD_FRAGMENTS[rng() % RECORD_FRAGMENTS.size()]); break;
      case 1:
        if (pos < text.size()) text.erase(pos, 1 + rng() % 8);
        break;
      case 2:
        if (pos < text.size()) text[pos] = static_cast<char>(rng() % 256);
        break;
      case 3: text.resize(pos); break;
      // Repeats up to 39 bytes in place: "abcd" at position 1 with count 2 becomes "abcbcd".
      default: text.insert(pos, text.substr(pos, rng() % 40)); break;
    }
  }
  return text;
}

std::string random_record_text(std::mt19937_64& rng) {
  std::string text;
  // A target of 0 gives an empty text, and the last fragment may run past the target.
  const std::size_t length = rng() % 200;
  while (text.size() < length) text += RECORD_FRAGMENTS[rng() % RECORD_FRAGMENTS.size()];
  return text;
}

// A text that reads must also write and read again.
template <class Read, class Write>
void exercise(const std::string& text, Read read, Write write) {
  const auto record = read(text);
  if (!record) {
    EXPECT_FALSE(to_string(record.error()).empty());
    return;
  }
  const auto written = write(*record);
  // A record the writer refuses passes; only written text must read back, and the two records are
  // not compared.
  if (!written) return;
  EXPECT_TRUE(read(*written).has_value()) << *written;
}

std::vector<std::string> seeds(std::string_view extension) {
  std::vector<std::string> texts;
  for (const auto& path : test_records::fixture_files(extension)) texts.push_back(test_records::read_file(path));
  return texts;
}

TEST(RecordFormatsFuzz, MutatedAndRandomTextsNeverCrash) {
  const std::vector<std::string> csa_seeds = seeds(".csa");
  const std::vector<std::string> jkf_seeds = seeds(".json");
  std::mt19937_64 rng(5111);
  const auto csa_read = [](const std::string& text) { return from_csa_str(text); };
  const auto csa_write = [](const Record& record) { return to_csa(record); };
  const auto jkf_read = [](const std::string& text) { return from_jkf_str(text); };
  const auto jkf_write = [](const Record& record) { return to_jkf(record); };
  for (int round = 0; round < 1500; ++round) {
    switch (round % 4) {
      // The modulo needs at least one fixture with this extension.
      case 0: exercise(mutate_record(csa_seeds[rng() % csa_seeds.size()], rng), csa_read, csa_write); break;
      case 1: exercise(mutate_record(jkf_seeds[rng() % jkf_seeds.size()], rng), jkf_read, jkf_write); break;
      case 2: exercise(random_record_text(rng), csa_read, csa_write); break;
      default: exercise(random_record_text(rng), jkf_read, jkf_write); break;
    }
  }
}

}  // namespace
}  // namespace tavlon
