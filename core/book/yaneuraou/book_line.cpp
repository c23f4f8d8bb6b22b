/*
 * Turns the raw bytes of one YaneuraOu book line into a typed item. decode_book_line checks the
 * encoding and trims the line, then parse_book_line tells its kind from its start and passes
 * position rows to parse_sfen_key and what remains to parse_move_line. No state is kept between
 * lines, so the caller supplies the line number, which serves error messages and the byte order
 * mark check.
 */
#include "book/yaneuraou/book_line.h"

#include <array>

#include "board/position/parser.h"
#include "book/yaneuraou/decimal_field.h"
#include "text/unicode.h"
#include "text/utf8_validation.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

std::unexpected<BookError> line_failure(std::uint64_t line_number, std::string_view message) {
  return book_failure(BookError::invalid_data(with_line_number(line_number, message)));
}

constexpr bool is_ascii_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Splits off fields at runs of ASCII white space; rest() is what follows the last field taken.
class FieldSplitter {
 public:
  explicit FieldSplitter(std::string_view text) : text_(text) {}

  // Once the text is used up this returns an empty view, and goes on doing so, which is how the
  // callers recognise a missing field.
  std::string_view next() {
    while (pos_ < text_.size() && is_ascii_white_space(text_[pos_])) ++pos_;
    const std::size_t begin = pos_;
    while (pos_ < text_.size() && !is_ascii_white_space(text_[pos_])) ++pos_;
    return text_.substr(begin, pos_ - begin);
  }
  std::string_view rest() const { return text_.substr(pos_); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

BookResult<Move> parse_book_move_token(std::uint64_t line_number, std::string_view token, std::string_view field) {
  // Both spellings of an absent move are accepted by mapping "None" to "none"; the error message
  // still quotes the token as written.
  const std::optional<Move> move = Move::from_usi(token == "None" ? std::string_view("none") : token);
  if (!move) return line_failure(line_number, format_text("invalid {}: {}", field, token));
  return *move;
}

// An optional number field: absent when missing or "none"/"None".
template <class T>
BookResult<std::optional<T>> parse_number_field(std::uint64_t line_number, std::string_view token,
                                                std::string_view field) {
  if (token.empty() || token == "none" || token == "None") return std::optional<T>();
  const std::expected<T, DecimalError> value = parse_decimal<T>(token);
  if (!value) return line_failure(line_number, format_text("invalid {}: {}", field, to_string(value.error())));
  return std::optional<T>(*value);
}

// Reads move, ponder move, score, depth and count in that order, then an optional comment. "7g7f
// 3c3d 50 12 3 //good" gives score 50, depth 12, count 3 and the comment "good". Values are parsed
// from left to right, so the first bad one is the one reported.
BookResult<YaneuraOuBookMove> parse_move_line(std::uint64_t line_number, std::string_view text) {
  FieldSplitter splitter(text);
  std::array<std::string_view, 5> fields;
  for (std::string_view& field : fields) field = splitter.next();
  YaneuraOuBookMove move;
  // A comment is recognised only after all five fields, so a line without a count has to write
  // "none" there to carry one.
  if (!fields[4].empty()) {
    std::string_view comment = trim_unicode_white_space(splitter.rest());
    // Only one marker is removed, and the text is not trimmed again: "// good" is stored with its
    // leading space.
    if (comment.starts_with("//")) {
      comment.remove_prefix(2);
    } else if (comment.starts_with('#')) {
      comment.remove_prefix(1);
    }
    move.comment = comment;
  }
  // Tested before the first field is parsed, so a line of a single word reports the missing ponder
  // move even if that word is no valid move.
  if (fields[1].empty()) return line_failure(line_number, "missing ponder move");
  BookResult<Move> played = parse_book_move_token(line_number, fields[0], "move");
  if (!played) return book_failure(std::move(played.error()));
  BookResult<Move> ponder = parse_book_move_token(line_number, fields[1], "ponder move");
  if (!ponder) return book_failure(std::move(ponder.error()));
  move.move = *played;
  move.ponder = *ponder;
  auto score = parse_number_field<std::int32_t>(line_number, fields[2], "score");
  if (!score) return book_failure(std::move(score.error()));
  auto depth = parse_number_field<std::uint32_t>(line_number, fields[3], "depth");
  if (!depth) return book_failure(std::move(depth.error()));
  auto count = parse_number_field<std::uint64_t>(line_number, fields[4], "count");
  if (!count) return book_failure(std::move(count.error()));
  move.score = *score;
  move.depth = *depth;
  move.count = *count;
  return move;
}

}  // namespace

std::string_view to_string(DecimalError error) {
  switch (error) {
    case DecimalError::InvalidDigit: return "invalid digit found in string";
    case DecimalError::TooLarge: return "number too large to fit in target type";
    case DecimalError::TooSmall: return "number too small to fit in target type";
  }
  // Reached only for a value outside the enumerators; it keeps the function returning on every
  // path.
  return "invalid digit found in string";
}

std::string with_line_number(std::uint64_t line_number, std::string_view message) {
  // Line number 0 stands for no known line, and the message is then left without a prefix.
  if (line_number == 0) return std::string(message);
  return format_text("line {}: {}", line_number, message);
}

BookResult<std::string_view> decode_book_line(std::uint64_t line_number, std::string_view bytes) {
  // The encoding is checked on the raw bytes first, because the Unicode trimming below works on
  // UTF-8 text.
  if (const std::optional<Utf8Failure> failure = find_utf8_failure(bytes)) {
    return line_failure(line_number,
                        format_text("invalid utf-8: {}; CP932 / Shift_JIS input is not supported", to_string(*failure)));
  }
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.remove_suffix(1);
  std::string_view text = trim_unicode_white_space(bytes);
  // The byte order mark is not Unicode white space, so the trim leaves it in place. It is removed
  // on the first line only, where it would otherwise hide the header from the exact comparison in
  // parse_book_line.
  if (line_number == 1) {
    while (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
  }
  return text;
}

BookResult<SfenKey> parse_sfen_key(std::uint64_t line_number, std::string_view text) {
  UnicodeTokenizer tokens(text);
  const std::string_view board = tokens.next();
  const std::string_view side = tokens.next();
  const std::string_view hands = tokens.next();
  // Tokens are taken in order, so an empty third one also covers a missing board or side.
  if (hands.empty()) return line_failure(line_number, "invalid sfen");
  SfenKey key;
  // The move number in the key is always 1, so rows that differ only in ply get the same key. For
  // a row ending in "b - 25" the key ends in "b - 1" and 25 goes to key.ply.
  key.key = format_text("{} {} {} 1", board, side, hands);
  // Parsing serves only to validate; the key keeps the row's own spelling of board, side and
  // hands.
  if (const auto parsed = parse_sfen(key.key); !parsed) {
    return line_failure(line_number, format_text("invalid sfen: {}", parsed.error()));
  }
  // A missing or malformed ply is no error and leaves key.ply at its default.
  if (const auto ply = parse_decimal<std::uint32_t>(tokens.next())) key.ply = *ply;
  return key;
}

BookResult<YaneuraOuLine> parse_book_line(std::uint64_t line_number, std::string_view text) {
  if (text.empty()) return EmptyLine{};
  // The exact header is accepted before the prefix test, which rejects other versions. Both come
  // before the '#' test, because headers of this format begin with '#' and would otherwise pass as
  // comments.
  if (text == YANEURAOU_HEADER) return HeaderLine{};
  if (text.starts_with(YANEURAOU_HEADER_PREFIX)) {
    return book_failure(BookError::invalid_format("unsupported yaneuraou book header"));
  }
  if (text.starts_with('#')) return CommentLine{trim_unicode_white_space(text.substr(1))};
  if (text.starts_with("//")) return CommentLine{trim_unicode_white_space(text.substr(2))};
  if (text.starts_with(SFEN_ROW_PREFIX)) {
    BookResult<SfenKey> key = parse_sfen_key(line_number, text.substr(SFEN_ROW_PREFIX.size()));
    if (!key) return book_failure(std::move(key.error()));
    return std::move(*key);
  }
  // Whatever matched no earlier test is taken for a move line, so unrecognised text is reported as
  // a move line error.
  BookResult<YaneuraOuBookMove> move = parse_move_line(line_number, text);
  if (!move) return book_failure(std::move(move.error()));
  return std::move(*move);
}

}  // namespace tavlon
