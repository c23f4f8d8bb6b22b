#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "book/book_error.h"
#include "book/yaneuraou/book_entry.h"

namespace tavlon {

inline constexpr std::string_view YANEURAOU_HEADER = "#YANEURAOU-DB2016 1.00";
inline constexpr std::string_view YANEURAOU_HEADER_PREFIX = "#YANEURAOU-DB2016";
inline constexpr std::string_view SFEN_ROW_PREFIX = "sfen ";

// The message itself for line 0 (a query), else "line {}: {}".
std::string with_line_number(std::uint64_t line_number, std::string_view message);

// The text of one raw line (its LF included): UTF-8 checked, trailing CR and LF removed, white
// space trimmed, and on line 1 every leading byte-order mark removed. The view points into
// `bytes`.
BookResult<std::string_view> decode_book_line(std::uint64_t line_number, std::string_view bytes);

// The key of a row: board, side to move and hands joined by single spaces and " 1", and the
// ply of the fourth token (0 when absent or not a number).
struct SfenKey {
  std::string key;
  std::uint32_t ply = 0;
};

// The text after "sfen " (or a query SFEN); the key must parse as a position.
BookResult<SfenKey> parse_sfen_key(std::uint64_t line_number, std::string_view text);

// The classification of one decoded line; a line that fails to parse is the error instead.
struct EmptyLine {};
struct HeaderLine {};
struct CommentLine {
  std::string_view text;
};
using YaneuraOuLine = std::variant<EmptyLine, HeaderLine, CommentLine, SfenKey, YaneuraOuBookMove>;

BookResult<YaneuraOuLine> parse_book_line(std::uint64_t line_number, std::string_view text);

}  // namespace tavlon
