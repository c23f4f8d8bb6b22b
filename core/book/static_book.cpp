/*
 * Converts a book between its byte image, the in-memory map and three flat arrays, and looks up
 * moves by key. The moves of keys_[i] lie in moves_ from offsets_[i] up to but not including
 * offsets_[i + 1], so offsets_ has one element more than keys_. from_bytes enforces this layout on
 * input, from_memory_book builds it by sorting, and find relies on it. to_bytes writes the arrays
 * in the order in which from_bytes reads them.
 */
#include "book/static_book.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "types/internal_error.h"

namespace tavlon {

namespace {

constexpr std::string_view MAGIC = "TAVLONBK";
constexpr std::uint16_t STATIC_BOOK_VERSION = 1;
// Both bits must be set when reading; other flag bits are ignored.
constexpr std::uint16_t SCORE_AND_DEPTH = 3;
constexpr std::uint8_t KEY_WIDTH = 8;
// Magic 8, version 2, flags 2, key width 1, reserved 1 and two counts of 4 bytes make 22.
constexpr std::size_t STATIC_BOOK_HEADER_SIZE = 22;
constexpr std::size_t MOVE_SIZE = 6;

static_assert(std::endian::native == std::endian::little, "the file image is little-endian");

// Reads little-endian numbers from a file image; every read first checks that the bytes exist.
class ImageReader {
 public:
  explicit ImageReader(std::string_view bytes) : bytes_(bytes) {}

  // Subtracting cannot wrap as long as pos_ stays within the image, which holds when each take()
  // is covered by an earlier check.
  bool has(std::size_t count) const { return bytes_.size() - pos_ >= count; }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  // Does no bounds check itself: the caller must have called has() or compared remaining() first.
  // memcpy is used because a number may lie at an unaligned address.
  template <class T>
  T take() {
    T value;
    std::memcpy(&value, bytes_.data() + pos_, sizeof value);
    pos_ += sizeof value;
    return value;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// The deduced type fixes how many bytes are written, so changing the type of a header constant or
// of a stored field changes the file format.
template <class T>
void append(std::string& out, T value) {
  char raw[sizeof value];
  std::memcpy(raw, &value, sizeof value);
  out.append(raw, sizeof value);
}

std::unexpected<BookError> eof() { return book_failure(BookError::invalid_format("unexpected eof")); }

}  // namespace

BookResult<StaticBook> StaticBook::from_bytes(std::string_view bytes) {
  ImageReader in(bytes);
  if (!in.has(8)) return eof();
  if (bytes.substr(0, 8) != MAGIC) return book_failure(BookError::invalid_format("magic mismatch"));
  // The comparison above did not move the reader, so the eight magic bytes are stepped over here.
  in.take<std::uint64_t>();
  if (!in.has(2)) return eof();
  if (in.take<std::uint16_t>() != STATIC_BOOK_VERSION) return book_failure(BookError::unsupported_feature("version mismatch"));
  if (!in.has(2)) return eof();
  if ((in.take<std::uint16_t>() & SCORE_AND_DEPTH) != SCORE_AND_DEPTH) {
    return book_failure(BookError::unsupported_feature("score/depth is required"));
  }
  if (!in.has(2)) return eof();
  const std::uint8_t key_width = in.take<std::uint8_t>();
  // The reserved byte is consumed but any value is accepted.
  in.take<std::uint8_t>();
  if (key_width == 16) {
    return book_failure(BookError::unsupported_feature("static book key width does not match current hash feature"));
  }
  if (key_width != KEY_WIDTH) return book_failure(BookError::unsupported_feature("invalid key size"));
  if (!in.has(8)) return eof();
  const std::uint32_t key_count = in.take<std::uint32_t>();
  const std::uint32_t move_count = in.take<std::uint32_t>();

  StaticBook book;
  // Counts are believed only as far as the bytes left can hold them.
  if (in.remaining() / 8 < key_count) return eof();
  book.keys_.reserve(key_count);
  for (std::uint32_t i = 0; i < key_count; ++i) {
    const std::uint64_t key = in.take<std::uint64_t>();
    // Strict order rules out duplicates as well, and the binary search in find depends on it.
    if (i > 0 && key <= book.keys_.back()) {
      return book_failure(BookError::invalid_format("keys must be strictly increasing"));
    }
    book.keys_.push_back(key);
  }
  // The count is widened before adding 1; in 32 bits, 4294967295 + 1 would wrap to 0 and pass the
  // check.
  if (in.remaining() / 4 < std::uint64_t{key_count} + 1) return eof();
  // A new book already holds the single offset 0, while the image supplies its own first zero.
  // Without the clear there would be one offset too many and every range would be shifted.
  book.offsets_.clear();
  book.offsets_.reserve(std::size_t{key_count} + 1);
  for (std::uint64_t i = 0; i <= key_count; ++i) {
    const std::uint32_t offset = in.take<std::uint32_t>();
    if (i == 0 && offset != 0) return book_failure(BookError::invalid_format("first offset must be zero"));
    // Equal neighbours are allowed and describe a key without moves. Starting at zero, never
    // falling and ending at move_count together keep every range inside moves_.
    if (i > 0 && offset < book.offsets_.back()) {
      return book_failure(BookError::invalid_format("offsets must be non-decreasing"));
    }
    book.offsets_.push_back(offset);
  }
  if (book.offsets_.back() != move_count) {
    return book_failure(BookError::invalid_format("last offset must match move count"));
  }
  if (in.remaining() / MOVE_SIZE < move_count) return eof();
  book.moves_.reserve(move_count);
  for (std::uint32_t i = 0; i < move_count; ++i) {
    const Move move(in.take<std::uint16_t>());
    const std::int16_t score = in.take<std::int16_t>();
    const std::uint16_t depth = in.take<std::uint16_t>();
    book.moves_.push_back(BookMove{move, score, depth});
  }
  if (in.remaining() != 0) return book_failure(BookError::invalid_format("trailing bytes"));
  return book;
}

StaticBook StaticBook::from_memory_book(const BookMap& map) {
  std::vector<const BookMap::value_type*> entries;
  entries.reserve(map.size());
  for (const auto& entry : map) entries.push_back(&entry);
  // Sorts pointers, so no move list is copied just to order the keys.
  std::ranges::sort(entries, {}, [](const BookMap::value_type* entry) { return entry->first; });
  StaticBook book;
  book.keys_.reserve(entries.size());
  book.offsets_.reserve(entries.size() + 1);
  // Each key adds the running move total as its end offset, after the 0 that a new book starts
  // with. Key 4 with one move and key 9 with two give offsets 0, 1, 3.
  for (const BookMap::value_type* entry : entries) {
    book.keys_.push_back(entry->first);
    book.moves_.insert(book.moves_.end(), entry->second.begin(), entry->second.end());
    if (book.moves_.size() > std::numeric_limits<std::uint32_t>::max()) internal_error("move count fits in u32");
    book.offsets_.push_back(static_cast<std::uint32_t>(book.moves_.size()));
  }
  return book;
}

std::string StaticBook::to_bytes() const {
  if (keys_.size() > std::numeric_limits<std::uint32_t>::max()) internal_error("node count fits in u32");
  if (moves_.size() > std::numeric_limits<std::uint32_t>::max()) internal_error("move count fits in u32");
  std::string out;
  // Each key takes 12 bytes, 8 for itself and 4 for its offset, and the extra 4 is the closing
  // offset. One key with two moves needs 22 + 4 + 12 + 12 = 50 bytes.
  out.reserve(STATIC_BOOK_HEADER_SIZE + 4 + keys_.size() * 12 + moves_.size() * MOVE_SIZE);
  out += MAGIC;
  append(out, STATIC_BOOK_VERSION);
  append(out, SCORE_AND_DEPTH);
  append(out, KEY_WIDTH);
  append(out, std::uint8_t{0});
  append(out, static_cast<std::uint32_t>(keys_.size()));
  append(out, static_cast<std::uint32_t>(moves_.size()));
  for (const std::uint64_t key : keys_) append(out, key);
  for (const std::uint32_t offset : offsets_) append(out, offset);
  // Writing field by field keeps any padding in BookMove out of the image.
  for (const BookMove& move : moves_) {
    append(out, move.move.raw());
    append(out, move.score);
    append(out, move.depth);
  }
  return out;
}

std::optional<std::span<const BookMove>> StaticBook::find(BookKey key) const {
  if (keys_.empty()) return std::nullopt;
  // The greatest index whose key is not greater than the query.
  std::size_t base = 0;
  std::size_t size = keys_.size();
  // If a key not greater than the query exists, the last such key stays within the `size` elements
  // from `base`. For keys 2, 5, 9 and query 5, the first step moves base to 1 and leaves size 2;
  // the second sees 9, stays at 1 and leaves size 1.
  while (size > 1) {
    const std::size_t half = size / 2;
    if (keys_[base + half] <= key.value) base += half;
    size -= half;
  }
  // A query below the first key leaves base at 0, so equality has to be tested here.
  if (keys_[base] != key.value || base + 1 >= offsets_.size()) return std::nullopt;
  const std::uint32_t begin = offsets_[base];
  const std::uint32_t end = offsets_[base + 1];
  if (begin > end || end > moves_.size()) return std::nullopt;
  // The span points into moves_, so it is valid only while this book exists and is not assigned
  // to.
  return std::span<const BookMove>(moves_).subspan(begin, end - begin);
}

void sort_book_moves(std::vector<BookMove>& moves) {
  std::ranges::stable_sort(moves, [](const BookMove& a, const BookMove& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.move.raw() < b.move.raw();
  });
}

}  // namespace tavlon
