/*
 * Checks the binary form of the static book from three sides: hand-made images that must give an
 * exact message, books built from inserted moves, and randomly damaged images. Image lays out the
 * bytes on its own, without the writer under test, and two_keys is the valid image that the
 * table's cases vary. Accepted images are written back and compared byte for byte, which ties
 * reading and writing together. The random tests use fixed seeds, so a failing round comes up
 * again on the next run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "book/book_builder.h"
#include "book/static_book.h"

namespace tavlon {
namespace {

// The type of the argument alone decides how many bytes a field takes, and they go out in the
// host's byte order. T has to be trivially copyable for memcpy.
template <class T>
void put(std::string& out, T value) {
  char raw[sizeof value];
  std::memcpy(raw, &value, sizeof value);
  out.append(raw, sizeof value);
}

// A file image with the given fields; the parts after the header are written as given.
struct Image {
  uint16_t version = 1;
  // Both low bits have to be set: 1 and 2 are refused, while 3 and 7 are accepted.
  uint16_t flags = 3;
  uint8_t key_width = 8;
  uint8_t reserved = 0;
  // The counts are independent of the vectors below, so an image can claim more than it holds.
  uint32_t key_count = 0;
  uint32_t move_count = 0;
  std::vector<uint64_t> keys;
  // There is one offset more than there are keys, so a book without keys still has the single 0.
  std::vector<uint32_t> offsets{0};
  std::vector<uint16_t> move_words;  // three words per move

  // The header takes 22 bytes: 8 of magic, 2 version, 2 flags, 1 key width, 1 reserved, 4 key
  // count, 4 move count. Tests that cut or patch by position depend on this order.
  std::string bytes() const {
    std::string out = "TAVLONBK";
    put(out, version);
    put(out, flags);
    put(out, key_width);
    put(out, reserved);
    put(out, key_count);
    put(out, move_count);
    for (const uint64_t key : keys) put(out, key);
    for (const uint32_t offset : offsets) put(out, offset);
    for (const uint16_t word : move_words) put(out, word);
    return out;
  }
};

// Key 5 owns the move range [0, 1) and key 9 owns [1, 2). The image is 22 + 16 + 12 + 12 = 62
// bytes long.
Image two_keys() {
  Image image;
  image.key_count = 2;
  image.move_count = 2;
  image.keys = {5, 9};
  image.offsets = {0, 1, 2};
  // Each triple is move value, score and depth. The score is signed, so -5 is stored as 65531.
  image.move_words = {1934, 10, 1, 7739, static_cast<uint16_t>(-5), 2};
  return image;
}

// Success becomes a text too, so one table can hold accepted and refused images.
std::string message_of(std::string_view bytes) {
  const BookResult<StaticBook> book = StaticBook::from_bytes(bytes);
  return book ? "ok" : book.error().message();
}

TEST(StaticBookFile, ValidationStopsAtTheFirstFailureWithItsText) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  // Each change is applied to a fresh valid image, so no case inherits the damage of another.
  auto with = [](auto change) {
    Image image = two_keys();
    change(image);
    return image.bytes();
  };
  const std::string good = two_keys().bytes();
  // Cut to 10 bytes this ends right after the version, so the version must be judged before the
  // flags are read.
  std::string version_two = with([](Image& i) { i.version = 2; });
  // The offset cases break one rule at a time: {1, 1, 2} and {0, 3, 2} still end in the move count
  // 2, and the image with move count 3 carries nine words, so only its last offset is wrong. Keys
  // 2^63 and 1 would pass as increasing if they were compared as signed numbers. The huge move
  // count has an equal last offset, so the absent moves are what stops it.
  const Case cases[] = {
      {"good", good, "ok"},
      {"empty", "", "invalid book format: unexpected eof"},
      {"magic", "TAVLONBX" + good.substr(8), "invalid book format: magic mismatch"},
      {"short magic", "TAVLON", "invalid book format: unexpected eof"},
      {"version 2 short", version_two.substr(0, 10), "unsupported feature: version mismatch"},
      {"version 1, 11 bytes", good.substr(0, 11), "invalid book format: unexpected eof"},
      {"flags 1", with([](Image& i) { i.flags = 1; }), "unsupported feature: score/depth is required"},
      {"flags 2", with([](Image& i) { i.flags = 2; }), "unsupported feature: score/depth is required"},
      {"flags 7", with([](Image& i) { i.flags = 7; }), "ok"},
      {"reserved 0xff", with([](Image& i) { i.reserved = 0xFF; }), "ok"},
      {"key width 16", with([](Image& i) { i.key_width = 16; }),
       "unsupported feature: static book key width does not match current hash feature"},
      {"key width 4", with([](Image& i) { i.key_width = 4; }), "unsupported feature: invalid key size"},
      {"header only", good.substr(0, 21), "invalid book format: unexpected eof"},
      {"no offsets", with([](Image& i) { i = Image{}; i.offsets.clear(); }), "invalid book format: unexpected eof"},
      {"equal keys", with([](Image& i) { i.keys = {9, 9}; }), "invalid book format: keys must be strictly increasing"},
      {"unsigned keys", with([](Image& i) { i.keys = {uint64_t{1} << 63, 1}; }),
       "invalid book format: keys must be strictly increasing"},
      {"first offset", with([](Image& i) { i.offsets = {1, 1, 2}; }), "invalid book format: first offset must be zero"},
      {"decreasing", with([](Image& i) { i.offsets = {0, 3, 2}; }), "invalid book format: offsets must be non-decreasing"},
      {"last offset", with([](Image& i) { i.move_count = 3; i.move_words.insert(i.move_words.end(), {0, 0, 0}); }),
       "invalid book format: last offset must match move count"},
      {"trailing", good + "x", "invalid book format: trailing bytes"},
      {"short move", good.substr(0, good.size() - 1), "invalid book format: unexpected eof"},
      // Counts the data cannot hold fail before anything is reserved for them.
      {"huge key count", with([](Image& i) { i.key_count = 0xFFFFFFFF; }), "invalid book format: unexpected eof"},
      {"huge move count", with([](Image& i) { i.key_count = 1; i.keys = {5}; i.offsets = {0, 0xFFFFFFFF}; i.move_count = 0xFFFFFFFF; i.move_words.clear(); }),
       "invalid book format: unexpected eof"},
  };
  for (const Case& c : cases) EXPECT_EQ(message_of(c.bytes), c.message) << c.name;
}

// The 26 bytes are the 22 of the header and one 4-byte offset.
TEST(StaticBookFile, EmptyBookIs26BytesAndAnEmptyRangeIsPresent) {
  BookBuilder builder;
  const StaticBook empty = builder.build_static();
  EXPECT_EQ(empty.to_bytes().size(), 26u);
  EXPECT_EQ(StaticBook::from_bytes(empty.to_bytes())->size(), 0u);

  Image image = two_keys();
  // Key 5 now owns [0, 0) and key 9 owns [0, 2): a key without moves is still found, unlike an
  // absent one.
  image.offsets = {0, 0, 2};
  const StaticBook book = *StaticBook::from_bytes(image.bytes());
  ASSERT_TRUE(book.find(BookKey{5}).has_value());
  EXPECT_TRUE(book.find(BookKey{5})->empty());
  EXPECT_EQ(book.find(BookKey{9})->size(), 2u);
  // These lie below, between and above the stored keys 5 and 9.
  for (const uint64_t absent : {uint64_t{0}, uint64_t{6}, uint64_t{10}, ~uint64_t{0}}) {
    EXPECT_FALSE(book.find(BookKey{absent}).has_value()) << absent;
  }
}

TEST(StaticBookFile, RewritingNormalisesReservedByteAndFlags) {
  Image image = two_keys();
  image.flags = 7;
  image.reserved = 0xFF;
  EXPECT_EQ(StaticBook::from_bytes(image.bytes())->to_bytes(), two_keys().bytes());
}

TEST(StaticBookBuild, BuilderSortsByScoreThenDepthThenMoveValue) {
  BookBuilder builder;
  const BookKey key{42};
  // The expected order is higher score, then greater depth, then smaller move value. The moves go
  // in differently, so keeping insertion order would fail.
  builder.insert(key, BookMove{*Move::from_usi("7g7f"), 10, 5});
  builder.insert(key, BookMove{*Move::from_usi("2g2f"), 30, 1});
  builder.insert(key, BookMove{*Move::from_usi("5g5f"), 30, 9});
  builder.insert(key, BookMove{*Move::from_usi("1g1f"), 10, 5});
  const StaticBook book = builder.build_static();
  std::vector<std::string> order;
  const std::optional<std::span<const BookMove>> moves = book.find(key);
  ASSERT_TRUE(moves.has_value());
  for (const BookMove& move : *moves) order.push_back(move.move.to_usi());
  // 1g1f (value 529) precedes 7g7f (value 7739) at equal score and depth.
  EXPECT_EQ(order, (std::vector<std::string>{"5g5f", "2g2f", "1g1f", "7g7f"}));
  // Building the static book has left no moves behind in the builder.
  EXPECT_EQ(builder.into_memory().size(), 0u);
}

// The key product wraps at 2^64: factor 17 gives all ones and 18 starts low again. The multiplier
// is odd, so the 40 factors still give 40 different keys.
MemoryBook random_book(std::mt19937_64& rng) {
  MemoryBook book;
  const std::size_t inserts = rng() % 200;
  for (std::size_t i = 0; i < inserts; ++i) {
    // Few distinct keys, so that keys collect several moves, spread over the whole range.
    const BookKey key{(rng() % 40) * 0x0F0F0F0F0F0F0F0FULL};
    // Braced initialisers run from left to right, so move, score and depth take their random
    // numbers in a fixed order.
    book.insert_move(key, BookMove{Move(static_cast<uint16_t>(rng())), static_cast<int16_t>(rng()),
                                   static_cast<uint16_t>(rng())});
  }
  return book;
}

TEST(StaticBookBuild, RoundTripsAndAnswersAsTheMemoryBook) {
  std::mt19937_64 rng(11);
  for (int round = 0; round < 200; ++round) {
    const MemoryBook memory = random_book(rng);
    const StaticBook book = StaticBook::from_memory_book(memory.map());
    const BookResult<StaticBook> loaded = StaticBook::from_bytes(book.to_bytes());
    ASSERT_TRUE(loaded.has_value());
    ASSERT_EQ(*loaded, book);
    ASSERT_EQ(loaded->size(), memory.size());
    // random_book draws factors 0 to 39 only, so 40 and 41 ask for absent keys in each round.
    for (uint64_t k = 0; k < 42; ++k) {
      const BookKey key{k * 0x0F0F0F0F0F0F0F0FULL};
      const std::vector<BookMove>* expected = memory.find(key);
      const auto found = loaded->find(key);
      ASSERT_EQ(found.has_value(), expected != nullptr);
      if (found) {
        // The order of the moves has to match as well, not just the set.
        EXPECT_TRUE(std::ranges::equal(*found, *expected));
      }
    }
  }
}

// Random and mutated images: each is refused with a message or accepted and written back
// byte for byte (apart from the reserved byte and the flags, which writing normalises).
TEST(StaticBookFuzz, RandomAndMutatedImagesNeverCrash) {
  std::mt19937_64 rng(12);
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = StaticBook::from_memory_book(random_book(rng).map()).to_bytes();
    // Every fifth round is pure noise of 0 to 63 bytes; the others make one to three edits to a
    // valid image, which reach the later checks.
    if (round % 5 == 0) {
      bytes.resize(rng() % 64);
      for (char& c : bytes) c = static_cast<char>(rng());
    } else {
      const int edits = 1 + static_cast<int>(rng() % 3);
      // A truncation at position 0 empties the string, and the modulo below would then divide by
      // zero.
      for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const std::size_t pos = rng() % bytes.size();
        switch (rng() % 3) {
          case 0: bytes[pos] = static_cast<char>(rng()); break;
          case 1: bytes.resize(pos); break;
          default: bytes.insert(pos, 1, static_cast<char>(rng())); break;
        }
      }
    }
    const BookResult<StaticBook> book = StaticBook::from_bytes(bytes);
    if (!book) {
      EXPECT_FALSE(book.error().message().empty());
      continue;
    }
    ++accepted;
    std::string expected = bytes;
    // Bytes 10 and 11 are the flags, low byte first, and 13 is the reserved byte. An accepted
    // image has at least 26 bytes, so these indices exist.
    expected[10] = 3;
    expected[11] = 0;
    expected[13] = 0;
    EXPECT_EQ(book->to_bytes(), expected);
  }
  // A reader that refused everything would pass the loop above; this floor catches it.
  EXPECT_GT(accepted, 100);
}

}  // namespace
}  // namespace tavlon
