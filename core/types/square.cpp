#include "types/square.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

constexpr bool is_ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }

}  // namespace

std::expected<Square, std::string> square_from_usi(std::string_view text) {
  // A two-byte text that is one non-ASCII character is not a file and a rank.
  if (text.size() == 2 && is_ascii(text[0]) && is_ascii(text[1])) {
    const char file = text[0];
    const char rank = text[1];
    if (file < '1' || file > '9') return std::unexpected(format_text("invalid file character: {}", file));
    if (rank < 'a' || rank > 'i') return std::unexpected(format_text("invalid rank character: {}", rank));
    return make_square(File(file - '1'), Rank(rank - 'a'));
  }
  if (text == "NONE") return SQ_NONE;
  return std::unexpected(format_text("invalid square string: {}", text));
}

// The same acceptance as square_from_usi without building its messages: move parsing calls it
// on every move text.
std::optional<Square> parse_square(std::string_view text) {
  if (text.size() == 2 && text[0] >= '1' && text[0] <= '9' && text[1] >= 'a' && text[1] <= 'i') {
    return make_square(File(text[0] - '1'), Rank(text[1] - 'a'));
  }
  if (text == "NONE") return SQ_NONE;
  return std::nullopt;
}

std::string to_string(Square sq) {
  if (sq == SQ_NONE) return "NONE";
  if (sq > SQ_NONE) return "INVALID";
  return {static_cast<char>('1' + file_of(sq)), static_cast<char>('a' + rank_of(sq))};
}

std::string debug_string(Square sq) { return format_text("Square({})", static_cast<unsigned>(sq)); }

}  // namespace tavlon
