#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "book/book_error.h"

namespace tavlon {

// The outcome of checking that a book's rows are in ascending key order.
struct SortedOrdering {
  std::uint64_t checked_rows = 0;
  // Whether the end of the file was reached.
  bool complete = false;

  friend bool operator==(const SortedOrdering&, const SortedOrdering&) = default;
};
struct UnsortedOrdering {
  std::string previous_sfen;
  std::string current_sfen;
  std::uint64_t checked_rows = 0;  // rows read, the offending one included
  std::uint64_t line_number = 0;   // 1-based line of the offending row

  friend bool operator==(const UnsortedOrdering&, const UnsortedOrdering&) = default;
};
struct InvalidHeaderOrdering {
  friend bool operator==(const InvalidHeaderOrdering&, const InvalidHeaderOrdering&) = default;
};
using YaneuraOuOrdering = std::variant<SortedOrdering, UnsortedOrdering, InvalidHeaderOrdering>;

// "sorted", "unsorted" or "invalid_header".
std::string_view kind_name(const YaneuraOuOrdering& ordering);

// Reads the file from its start and compares each row's key with the previous one; with a row
// limit it stops at the first row past it, so a file of exactly that many rows is complete. Move
// and comment lines are not parsed.
BookResult<YaneuraOuOrdering> validate_ordering(const std::string& path, std::optional<std::uint64_t> row_limit);

}  // namespace tavlon
