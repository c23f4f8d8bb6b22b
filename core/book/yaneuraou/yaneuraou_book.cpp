#include "book/yaneuraou/yaneuraou_book.h"

#include <array>
#include <cstring>

#include "book/book_file.h"
#include "book/yaneuraou/book_line.h"
#include "book/yaneuraou/line_reader.h"

namespace tavlon {

namespace {

using LookupResult = BookResult<std::optional<YaneuraOuBookEntry>>;

// Builds entries from parsed lines: a row opens one, move lines and comment lines fill it.
class EntryAssembler {
 public:
  void start(SfenKey key) {
    entry_ = YaneuraOuBookEntry{};
    entry_->sfen = std::move(key.key);
    entry_->min_ply = key.ply;
  }
  void add(const YaneuraOuLine& line) {
    if (!entry_) return;
    if (const auto* move = std::get_if<YaneuraOuBookMove>(&line)) {
      entry_->moves.push_back(*move);
    } else if (const auto* comment = std::get_if<CommentLine>(&line)) {
      entry_->append_comment(comment->text);
    }
  }
  std::optional<YaneuraOuBookEntry>& entry() { return entry_; }

 private:
  std::optional<YaneuraOuBookEntry> entry_;
};

BookResult<YaneuraOuLine> decode_and_parse(std::uint64_t line_number, std::string_view raw) {
  BookResult<std::string_view> text = decode_book_line(line_number, raw);
  if (!text) return book_failure(std::move(text.error()));
  return parse_book_line(line_number, *text);
}

// Reads, decodes and parses the next line; nothing at the end of the file. A line whose number
// is not known yet is parsed without one, and only a failure pays for counting the lines before
// it, so that every message names the file's own line.
BookResult<std::optional<YaneuraOuLine>> next_line(LineReader& reader, std::string& raw) {
  BookResult<bool> more = reader.next(raw);
  if (!more) return book_failure(std::move(more.error()));
  if (!*more) return std::optional<YaneuraOuLine>();
  BookResult<YaneuraOuLine> line = decode_and_parse(reader.known_line_number(), raw);
  if (line) return std::optional<YaneuraOuLine>(std::move(*line));
  if (reader.known_line_number() != 0) return book_failure(std::move(line.error()));
  BookResult<std::uint64_t> line_number = reader.line_number_in_file();
  if (!line_number) return book_failure(std::move(line_number.error()));
  // The number changes only the message: the line is past the first, so no byte-order mark is
  // removed either way.
  BookResult<YaneuraOuLine> named = decode_and_parse(*line_number, raw);
  return book_failure(named ? std::move(line.error()) : std::move(named.error()));
}

// The lines after a matching row up to the next row or the end of the file.
LookupResult read_entry_body(BookFile& file, std::uint64_t start, SfenKey key) {
  BookResult<void> sought = file.seek(start);
  if (!sought) return book_failure(std::move(sought.error()));
  LineReader reader(file, start);
  std::string raw;
  EntryAssembler assembler;
  assembler.start(std::move(key));
  for (;;) {
    auto line = next_line(reader, raw);
    if (!line) return book_failure(std::move(line.error()));
    if (!*line || std::holds_alternative<SfenKey>(**line)) break;
    assembler.add(**line);
  }
  return std::move(assembler.entry());
}

// The first line start at or after `offset`, or nothing when no line starts there.
BookResult<std::optional<std::uint64_t>> line_start_at_or_after(BookFile& file, std::uint64_t offset) {
  if (offset == 0) return std::optional<std::uint64_t>(0);
  BookResult<void> sought = file.seek(offset - 1);
  if (!sought) return book_failure(std::move(sought.error()));
  char before = 0;
  BookResult<std::size_t> got = file.read_some(&before, 1);
  if (!got) return book_failure(std::move(got.error()));
  if (*got == 1 && before == '\n') return std::optional<std::uint64_t>(offset);
  std::array<char, 1024> block;
  std::uint64_t position = offset;
  for (;;) {
    got = file.read_some(block.data(), block.size());
    if (!got) return book_failure(std::move(got.error()));
    if (*got == 0) return std::optional<std::uint64_t>();
    if (const void* found = std::memchr(block.data(), '\n', *got)) {
      return std::optional<std::uint64_t>(position + (static_cast<const char*>(found) - block.data()) + 1);
    }
    position += *got;
  }
}

struct Candidate {
  SfenKey key;
  std::uint64_t end;  // the offset just after the candidate's line
};

// The first row among the lines starting at `start` and before `limit`.
BookResult<std::optional<Candidate>> first_row(BookFile& file, std::uint64_t start, std::uint64_t limit) {
  BookResult<void> sought = file.seek(start);
  if (!sought) return book_failure(std::move(sought.error()));
  LineReader reader(file, start);
  std::string raw;
  while (reader.position() < limit) {
    auto line = next_line(reader, raw);
    if (!line) return book_failure(std::move(line.error()));
    if (!*line) break;
    if (auto* key = std::get_if<SfenKey>(&**line)) return std::optional<Candidate>(Candidate{std::move(*key), reader.position()});
  }
  return std::optional<Candidate>();
}

}  // namespace

BookResult<YaneuraOuBook> YaneuraOuBook::open(std::string path) {
  BookResult<BookFile> file = BookFile::open(path);
  if (!file) return book_failure(std::move(file.error()));
  BookResult<std::uint64_t> size = file->size();
  if (!size) return book_failure(std::move(size.error()));
  BookResult<YaneuraOuOrdering> ordering = validate_ordering(path, OPENING_ROW_LIMIT);
  if (!ordering) return book_failure(std::move(ordering.error()));
  return YaneuraOuBook(std::move(path), std::move(*ordering), *size);
}

BookResult<YaneuraOuOrdering> YaneuraOuBook::validate_full() {
  BookResult<YaneuraOuOrdering> ordering = validate_ordering(path_, std::nullopt);
  if (ordering) ordering_ = *ordering;
  return ordering;
}

LookupResult YaneuraOuBook::lookup_sfen(std::string_view sfen) const {
  if (const auto* sorted = std::get_if<SortedOrdering>(&ordering_)) {
    if (sorted->complete) return lookup_sfen_sorted(sfen);
    return book_failure(BookError::unsupported_feature(
        "yaneuraou db ordering was only partially validated; call validate_full or use lookup_sfen_by_scan"));
  }
  if (std::holds_alternative<UnsortedOrdering>(ordering_)) {
    return book_failure(BookError::unsupported_feature("yaneuraou db is not sorted; use lookup_sfen_by_scan"));
  }
  return book_failure(BookError::invalid_format("unsupported yaneuraou book header"));
}

LookupResult YaneuraOuBook::lookup_sfen_sorted(std::string_view sfen) const {
  BookResult<SfenKey> query = parse_sfen_key(0, sfen);
  if (!query) return book_failure(std::move(query.error()));
  BookResult<BookFile> file = BookFile::open(path_);
  if (!file) return book_failure(std::move(file.error()));
  std::uint64_t lo = 0;
  std::uint64_t hi = file_size_;
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    auto start = line_start_at_or_after(*file, mid);
    if (!start) return book_failure(std::move(start.error()));
    std::optional<Candidate> candidate;
    if (*start && **start < hi) {
      auto found = first_row(*file, **start, hi);
      if (!found) return book_failure(std::move(found.error()));
      candidate = std::move(*found);
    }
    if (!candidate || query->key < candidate->key.key) {
      hi = mid;
    } else if (query->key > candidate->key.key) {
      lo = candidate->end;
    } else {
      return read_entry_body(*file, candidate->end, std::move(candidate->key));
    }
  }
  return std::optional<YaneuraOuBookEntry>();
}

LookupResult YaneuraOuBook::lookup_sfen_by_scan(std::string_view sfen) const {
  BookResult<SfenKey> query = parse_sfen_key(0, sfen);
  if (!query) return book_failure(std::move(query.error()));
  BookResult<BookFile> file = BookFile::open(path_);
  if (!file) return book_failure(std::move(file.error()));
  LineReader reader(*file, 0);
  std::string raw;
  EntryAssembler assembler;
  for (;;) {
    auto line = next_line(reader, raw);
    if (!line) return book_failure(std::move(line.error()));
    if (!*line) break;
    if (auto* key = std::get_if<SfenKey>(&**line)) {
      if (assembler.entry() && assembler.entry()->sfen == query->key) return std::move(assembler.entry());
      assembler.start(std::move(*key));
    } else {
      assembler.add(**line);
    }
  }
  if (assembler.entry() && assembler.entry()->sfen == query->key) return std::move(assembler.entry());
  return std::optional<YaneuraOuBookEntry>();
}

}  // namespace tavlon
