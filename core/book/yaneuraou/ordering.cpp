#include "book/yaneuraou/ordering.h"

#include <limits>

#include "book/book_file.h"
#include "book/yaneuraou/book_line.h"
#include "book/yaneuraou/line_reader.h"

namespace tavlon {

std::string_view kind_name(const YaneuraOuOrdering& ordering) {
  if (std::holds_alternative<SortedOrdering>(ordering)) return "sorted";
  if (std::holds_alternative<UnsortedOrdering>(ordering)) return "unsorted";
  return "invalid_header";
}

BookResult<YaneuraOuOrdering> validate_ordering(const std::string& path, std::optional<std::uint64_t> row_limit) {
  BookResult<BookFile> file = BookFile::open(path);
  if (!file) return book_failure(std::move(file.error()));
  LineReader reader(*file, 0);
  std::string raw;
  std::string previous;
  std::uint64_t rows = 0;
  std::uint64_t bytes_read = 0;
  for (;;) {
    BookResult<bool> more = reader.next(raw);
    if (!more) return book_failure(std::move(more.error()));
    if (!*more) break;
    const std::uint64_t line_number = reader.known_line_number();
    if (raw.size() > std::numeric_limits<std::uint64_t>::max() - bytes_read) {
      return book_failure(BookError::invalid_data("yaneuraou validation byte count overflow"));
    }
    bytes_read += raw.size();
    BookResult<std::string_view> text = decode_book_line(line_number, raw);
    if (!text) return book_failure(std::move(text.error()));
    if (text->starts_with(YANEURAOU_HEADER_PREFIX)) {
      if (*text == YANEURAOU_HEADER) continue;
      return InvalidHeaderOrdering{};
    }
    if (!text->starts_with(SFEN_ROW_PREFIX)) continue;
    // Only a row past the limit shows that the check is partial: a file that ends within the
    // last row's lines has been read whole.
    if (row_limit && rows == *row_limit) return SortedOrdering{rows, false};
    BookResult<SfenKey> key = parse_sfen_key(line_number, text->substr(SFEN_ROW_PREFIX.size()));
    if (!key) return book_failure(std::move(key.error()));
    ++rows;
    // Keys compare as byte strings; equal keys (one position at two plies) are out of order.
    if (rows > 1 && key->key <= previous) {
      return UnsortedOrdering{std::move(previous), std::move(key->key), rows, line_number};
    }
    previous = std::move(key->key);
  }
  return SortedOrdering{rows, true};
}

}  // namespace tavlon
