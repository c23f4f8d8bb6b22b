#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/formats/kif/text_record_error.h"
#include "types/square.h"

namespace tavlon {

inline constexpr std::string_view FULLWIDTH_COLON = "：";
inline constexpr std::string_view IDEOGRAPHIC_SPACE = "\u3000";
// A move to the previous move's destination.
inline constexpr std::string_view SAME_SQUARE = "同";
// The marks a move may open with, sente's and gote's in each style writers use.
inline constexpr std::array<std::string_view, 6> SIDE_MARKS{"▲", "△", "▼", "▽", "☗", "☖"};
// The words that open the lines of a record's body: a variation block, a result line, the
// move table's header (also a count of moves), and the word of a consumed-time line. Kept as
// views, so that tests against them compile to comparisons of known lengths.
inline constexpr std::string_view VARIATION_WORD = "変化";
inline constexpr std::string_view RESULT_WORD = "まで";
inline constexpr std::string_view MOVE_COUNT_WORD = "手数";
inline constexpr std::string_view CONSUMED_TIME_WORD = "消費時間";
// The top and bottom lines of a board diagram.
inline constexpr std::string_view BOARD_BORDER = "+---------------------------+";

// The lines of a record text: "\r\n", "\r" and "\n" all end a line, a final empty piece after
// a closing line break is kept, and byte-order marks at the start of the text are dropped.
std::vector<std::string_view> split_record_lines(std::string_view text);

// A destination read from a move: the square and the bytes of text it took.
struct KifSquare {
  Square square;
  std::size_t length;
};

// Reads a destination at the start of the text: a file digit (ASCII or full width) and a kanji
// rank, or 同 for the previous destination. Fails with InvalidMove carrying the whole text.
std::expected<KifSquare, KifError> parse_kif_square(std::string_view text, std::optional<Square> previous);
// parse_kif_square without the error: nothing when the text starts with no destination.
std::optional<KifSquare> read_kif_square(std::string_view text, std::optional<Square> previous);

// Every ASCII digit of the text read as one decimal number; 0 without digits, the largest value
// when it does not fit.
uint64_t digits_to_number(std::string_view text);

// The time of a "消費時間" comment in milliseconds: the numbers after the keyword are seconds,
// minutes, hours from the last one back. Nothing for a total of 0 or one that does not fit.
std::optional<uint32_t> parse_consumed_time_comment(std::string_view text);

// The marks that open a comment line in the record's body.
inline constexpr std::string_view KIF_COMMENT_MARKS = "*'";

// The text of a comment line with every leading mark (any of the given characters) removed and
// the rest trimmed.
std::string_view comment_text(std::string_view line, std::string_view marks);

// Appends "*{}" for each line of for_each_comment_line, its leading marks and white space
// dropped until none is left, as a reader drops them; a line of marks alone is left out.
void write_kif_comment(std::vector<std::string>& lines, std::string_view comment);

// The display width of a text: one column below U+0080, two for every other character.
std::size_t display_width(std::string_view text);

}  // namespace tavlon
