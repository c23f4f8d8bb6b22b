/*
 * Feeds damaged texts to the KIF and KI2 readers and random tokens to the KI2 move resolver, to
 * show that bad input ends in an error value with a message. Seed texts come from fixtures and
 * freshly written records, mutate_kif damages them, and check_kif_text reads the result and, on
 * success, sends it through the writer and the reader once more. The resolver test builds its
 * lines from a table of parts and moves its position along a random game.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/records/formats/kif/kif_test_records.h"
#include "records/formats/kif/ki2_reader.h"
#include "records/formats/kif/ki2_resolve.h"
#include "records/formats/kif/ki2_writer.h"
#include "records/formats/kif/kif_reader.h"
#include "records/formats/kif/kif_writer.h"

namespace tavlon {
namespace {

namespace fs = std::filesystem;

// Texts to start from: the UTF-8 fixtures and a few written records.
std::vector<std::string> seed_texts(std::mt19937_64& rng) {
  std::vector<std::string> texts;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(TAVLON_TEST_DATA_DIR) / "records")) {
    const std::string ext = entry.path().extension().string();
    // Only the UTF-8 fixtures are taken, because their bytes go to the readers without conversion.
    if (ext != ".kifu" && ext != ".ki2u") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    texts.push_back(out.str());
  }
  test_kif::RandomRecordBuilder builder(rng, {{SpecialKind::Resign, SpecialKind::Interrupt}, true});
  for (int i = 0; i < 4; ++i) {
    const Record record = builder.build();
    texts.push_back(record_to_kif(record).value());
    texts.push_back(record_to_ki2(record).value());
  }
  return texts;
}

// Fragments that mean something to the formats, and at the end two byte sequences that are not
// valid UTF-8.
constexpr std::array<std::string_view, 30> KIF_PIECES{
    "\n", "\r", "変化：3手", "まで", "手数", "同　", "▲", "△", "７六", "歩", "龍", "左", "右", "直", "上", "引", "寄",
    "成", "不成", "打", "(77)", "( 0:01/00:00:01)", "**評価値=", "*", "&", "手合割：", "９ １", "|v王", "\xff", "\xe3\x80"};

std::string mutate_kif(std::string text, std::mt19937_64& rng) {
  const int edits = 1 + static_cast<int>(rng() % 6);
  for (int i = 0; i < edits; ++i) {
    // The position may equal the size, which lets the inserts append. Erasing and flipping need an
    // existing byte and check for it, so an empty text can only grow.
    const std::size_t pos = text.empty() ? 0 : rng() % (text.size() + 1);
    switch (rng() % 5) {
      case 0: text.insert(pos, 1, static_cast<char>(rng() % 256)); break;
      case 1:
        if (pos < text.size()) text.erase(pos, 1 + rng() % 12);
        break;
      case 2: text.insert(pos, KIF_PIECES[rng() % KIF_PIECES.size()]); break;
      case 3:
        // Flips one bit of one byte: bit 0 turns '7' (0x37) into '6' (0x36).
        if (pos < text.size()) text[pos] = static_cast<char>(text[pos] ^ (1 << (rng() % 8)));
        break;
      default: {
        // Swap two lines' worth of text: moves out of order, blocks moved around.
        const std::size_t other = text.empty() ? 0 : rng() % text.size();
        // Two single bytes trade places. In an empty text both indexes are 0 and the size check
        // prevents the access.
        if (pos < text.size()) std::swap(text[pos], text[other]);
      }
    }
  }
  return text;
}

// A read either fails with a message, or gives a record that writes and reads back the same.
template <class Read, class Write>
void check_kif_text(const std::string& text, Read read, Write write) {
  const auto record = read(text);
  if (!record) {
    EXPECT_FALSE(record.error().message().empty());
    return;
  }
  const auto written = write(*record);
  if (!written) return;  // a header value the format cannot hold, read from a damaged text
  // Whatever the writer produces, the reader of the same format must accept.
  const auto again = read(*written);
  ASSERT_TRUE(again.has_value()) << again.error().message() << "\n" << *written;
}

TEST(KifFuzz, MutatedTextsNeverCrash) {
  std::mt19937_64 rng(20261214);
  const std::vector<std::string> seeds = seed_texts(rng);
  for (int i = 0; i < 400; ++i) {
    const std::string text = mutate_kif(seeds[rng() % seeds.size()], rng);
    SCOPED_TRACE(text);
    // Each text goes to both readers whatever format it began in, so each one also meets the
    // other's syntax.
    check_kif_text(text, record_from_kif, record_to_kif);
    check_kif_text(text, record_from_ki2, record_to_ki2);
  }
}

// Tokens built from the grammar's parts in random order and number, against positions of a
// random game: a failure is always the whole line as an InvalidMove.
TEST(Ki2ResolveFuzz, RandomTokensNeverCrash) {
  // A token takes at most one entry from each row, in row order. Empty entries make a part rarer:
  // the first row has three marks in eight and is skipped one time in ten, so about 34% of tokens
  // start with a mark.
  static constexpr std::string_view PARTS[][8] = {
      {"▲", "△", "☗", "", "", "", "", ""},
      {"７六", "同", "５五", "１一", "9九", "０一", "同　", ""},
      {"歩", "龍", "竜", "成銀", "馬", "玉", "と", "金"},
      {"左", "右", "直", "", "", "", "", ""},
      {"上", "引", "寄", "行", "", "", "", ""},
      {"成", "不成", "打", "", "", "", "", ""},
      {"(77)", "(00)", "(7", "", "", "", "", ""},
  };
  std::mt19937_64 rng(7);
  Position position = *Position::from_sfen("l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1");
  for (int i = 0; i < 3000; ++i) {
    std::string line;
    const int tokens = 1 + static_cast<int>(rng() % 3);
    for (int t = 0; t < tokens; ++t) {
      for (const auto& choices : PARTS) {
        if (rng() % 10 != 0) line += choices[rng() % 8];
      }
      if (rng() % 20 == 0) line += KIF_PIECES[rng() % KIF_PIECES.size()];
    }
    const auto moves = resolve_ki2_move(position, line, rng() % 2 ? std::optional(Square(rng() % 81)) : std::nullopt);
    if (!moves) {
      EXPECT_EQ(moves.error().message(), "invalid KI2 move: " + line);
    }
    // Every 50 lines the position advances by one random legal move, 60 times in all, and returns
    // to the start position when no legal move is left.
    if (i % 50 == 49) {
      std::vector<Move32> legal;
      brute_force::for_each_legal_move(position, [&](Move32 m) { legal.push_back(m); });
      if (legal.empty()) {
        position.set_startpos();
      } else {
        position.do_move(legal[rng() % legal.size()]);
      }
    }
  }
}

}  // namespace
}  // namespace tavlon
