#include "records/formats/kif/kif_move_line.h"

#include <algorithm>
#include <array>
#include <utility>

#include "records/formats/kif/kif_text.h"
#include "records/time_control.h"
#include "text/kanji.h"
#include "text/unicode.h"

namespace tavlon {

namespace {

constexpr std::size_t NONE = std::string_view::npos;

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> SPELLINGS{{
    {"王", "玉"}, {"竜", "龍"}, {"成銀", "全"}, {"成桂", "圭"}, {"成香", "杏"}, {"成歩", "と"},
}};

// Piece names after normalisation and the types they name.
constexpr std::array<std::string_view, 14> ONE_KANJI_PIECE_NAMES{"歩", "香", "桂", "銀", "金", "角", "飛",
                                                                 "玉", "と", "杏", "圭", "全", "馬", "龍"};
constexpr std::array<PieceType, 14> PIECE_TYPES{PAWN, LANCE, KNIGHT, SILVER, GOLD, BISHOP, ROOK,
                                                KING, PRO_PAWN, PRO_LANCE, PRO_KNIGHT, PRO_SILVER, HORSE, DRAGON};
constexpr KanjiTable<14> PIECE_NAME_TABLE{std::span(ONE_KANJI_PIECE_NAMES)};

constexpr std::string_view PROMOTES = "成";
constexpr std::string_view DROPS = "打";

// The full-width brackets and colon are 0xEF 0xBC and one byte of their own.
constexpr char FULLWIDTH_FORMS = '\xEF';
constexpr char FULLWIDTH_SECOND = '\xBC';
constexpr char FULLWIDTH_OPEN = '\x88';
constexpr char FULLWIDTH_CLOSE = '\x89';
constexpr char FULLWIDTH_COLON_LAST = '\x9A';
static_assert(std::string_view("（") == std::string_view("\xEF\xBC\x88") &&
              std::string_view("）") == std::string_view("\xEF\xBC\x89") && FULLWIDTH_COLON == "\xEF\xBC\x9A");

// What a byte of a move line means to the scan below; most mean nothing.
enum class ByteKind : uint8_t { Plain, Open, Close, Slash, Colon, Fullwidth, SpellingLead };

constexpr std::array<ByteKind, 256> BYTE_KINDS = [] {
  std::array<ByteKind, 256> kinds{};
  kinds['('] = ByteKind::Open;
  kinds[')'] = ByteKind::Close;
  kinds['/'] = ByteKind::Slash;
  kinds[':'] = ByteKind::Colon;
  kinds[static_cast<unsigned char>(FULLWIDTH_FORMS)] = ByteKind::Fullwidth;
  // Every alternative spelling starts with one of two lead bytes.
  for (const auto& spelling : SPELLINGS) kinds[static_cast<unsigned char>(spelling.first[0])] = ByteKind::SpellingLead;
  return kinds;
}();
static_assert(std::ranges::count(BYTE_KINDS, ByteKind::SpellingLead) == 2);

// The characters the alternative spellings start with, which most piece names are not.
constexpr std::array<std::string_view, 3> SPELLING_STARTS{"王", "竜", "成"};
constexpr KanjiTable<3> SPELLING_START_TABLE{std::span(SPELLING_STARTS)};
static_assert(std::ranges::all_of(SPELLINGS, [](const auto& spelling) {
  return std::ranges::find(SPELLING_STARTS, spelling.first.substr(0, 3)) != SPELLING_STARTS.end();
}));

bool starts_alternative_spelling(std::string_view text) {
  return SPELLING_START_TABLE.find(text) >= 0 &&
         std::ranges::any_of(SPELLINGS, [&](const auto& spelling) { return text.starts_with(spelling.first); });
}

// What one pass over a move line finds: its time column (the column's opening bracket and its
// text up to the closing one) and where the line first spells a piece another way.
struct MoveLineScan {
  std::size_t column_open = NONE;
  std::size_t column_begin = 0;
  std::size_t column_end = 0;
  std::size_t alternative = NONE;
};

// The time column is the rightmost opening bracket whose text, up to the next closing bracket
// of either width, holds a "/" and a colon. Going forwards, the brackets opened since the last
// closing one share the next closing one: the rightmost of them before both the last "/" and
// the last colon is the group's column, and the last group that has one gives the line's.
MoveLineScan scan_move_line(std::string_view line, std::size_t from = 0) {
  MoveLineScan scan;
  std::size_t open = NONE;
  std::size_t open_before_slash = NONE;
  std::size_t open_before_colon = NONE;
  const auto close = [&](std::size_t at) {
    if (open_before_slash != NONE && open_before_colon != NONE) {
      scan.column_open = std::min(open_before_slash, open_before_colon);
      scan.column_begin = scan.column_open + (line[scan.column_open] == '(' ? 1 : 3);
      scan.column_end = at;
    }
    open = open_before_slash = open_before_colon = NONE;
  };
  for (std::size_t i = from; i < line.size(); ++i) {
    switch (BYTE_KINDS[static_cast<unsigned char>(line[i])]) {
      case ByteKind::Plain:
        break;
      case ByteKind::Open:
        open = i;
        break;
      case ByteKind::Close:
        close(i);
        break;
      case ByteKind::Slash:
        open_before_slash = open;
        break;
      case ByteKind::Colon:
        open_before_colon = open;
        break;
      case ByteKind::Fullwidth:
        if (i + 2 >= line.size() || line[i + 1] != FULLWIDTH_SECOND) break;
        if (line[i + 2] == FULLWIDTH_OPEN) open = i;
        if (line[i + 2] == FULLWIDTH_CLOSE) close(i);
        if (line[i + 2] == FULLWIDTH_COLON_LAST) open_before_colon = open;
        break;
      case ByteKind::SpellingLead:
        if (scan.alternative == NONE && starts_alternative_spelling(line.substr(i))) scan.alternative = i;
        break;
    }
  }
  return scan;
}

// The time of a move line's time column: its text before the first "/", trimmed.
std::optional<uint32_t> column_time(std::string_view line, const MoveLineScan& scan) {
  const std::string_view column = line.substr(scan.column_begin, scan.column_end - scan.column_begin);
  return parse_elapsed_time(trim_unicode_white_space(column.substr(0, column.find('/'))));
}

// What a byte of a plain time column is to read_plain_time_column.
enum ColumnByte : uint8_t { COLUMN_TEXT = 0, COLUMN_SLASH = 1, COLUMN_COLON = 2, COLUMN_OTHER = 4 };

constexpr std::array<uint8_t, 256> COLUMN_BYTES = [] {
  std::array<uint8_t, 256> kinds{};
  kinds.fill(COLUMN_OTHER);
  for (char c = '0'; c <= '9'; ++c) kinds[static_cast<unsigned char>(c)] = COLUMN_TEXT;
  kinds[' '] = COLUMN_TEXT;
  kinds['/'] = COLUMN_SLASH;
  kinds[':'] = COLUMN_COLON;
  return kinds;
}();

// The commonest rest of a move line: ASCII spaces, "(", a time column of ASCII digits, spaces,
// colons and a "/", then ")" and no opening bracket after it. Its only bracket is the column's,
// which holds a "/" and a colon, so it is the line's time column. Nothing for any other rest:
// the scan reads it.
std::optional<MoveLineScan> read_plain_time_column(std::string_view line, std::size_t from) {
  std::size_t pos = from;
  while (pos < line.size() && line[pos] == ' ') ++pos;
  if (pos == line.size() || line[pos] != '(') return std::nullopt;
  MoveLineScan scan;
  scan.column_open = pos;
  scan.column_begin = ++pos;
  unsigned seen = 0;
  for (; pos < line.size(); ++pos) {
    const uint8_t kind = COLUMN_BYTES[static_cast<unsigned char>(line[pos])];
    if (kind == COLUMN_OTHER) break;
    seen |= kind;
  }
  if (pos == line.size() || line[pos] != ')' || seen != (COLUMN_SLASH | COLUMN_COLON)) return std::nullopt;
  scan.column_end = pos;
  for (++pos; pos < line.size(); ++pos) {
    if (line[pos] == '(' || line[pos] == FULLWIDTH_FORMS) return std::nullopt;
  }
  return scan;
}

// The piece a move line names after its destination, and whether 成 follows; the text is left
// after them and the white space about them. Inlined: every move line is read through it.
struct NamedPiece {
  PieceType type;
  bool promote;
};
[[gnu::always_inline]] inline std::optional<NamedPiece> read_piece_name(std::string_view& text) {
  text = trim_unicode_white_space_start(text);
  const int piece = PIECE_NAME_TABLE.find(text);
  if (piece < 0) return std::nullopt;
  text.remove_prefix(ONE_KANJI_PIECE_NAMES[0].size());
  const bool promote = text.starts_with(PROMOTES);
  if (promote) text.remove_prefix(PROMOTES.size());
  text = trim_unicode_white_space_start(text);
  return NamedPiece{PIECE_TYPES[static_cast<std::size_t>(piece)], promote};
}

// Only what a hand holds is dropped: neither a promoted piece nor the king.
std::optional<Move> drop_move(PieceType type, Square to) {
  if (type < PAWN || type > GOLD) return std::nullopt;
  return Move::new_drop(type, to);
}

// The line's move, the origin of a board move straight after the piece name (and its 成).
std::optional<Move> read_move(std::string_view& text, NamedPiece named, Square to) {
  if (text.starts_with(DROPS)) {
    text.remove_prefix(DROPS.size());
    return drop_move(named.type, to);
  }
  const auto origin_digit = [](char c) { return c >= '1' && c <= '9'; };
  if (text.size() < 4 || text[0] != '(' || !origin_digit(text[1]) || !origin_digit(text[2]) || text[3] != ')') {
    return std::nullopt;
  }
  const Square from = make_square(File(text[1] - '1'), Rank(text[2] - '1'));
  text.remove_prefix(4);
  return named.promote ? Move::new_promote(from, to) : Move::new_normal(from, to);
}

// The commonest move line in one pass: a ply number, a destination, a piece name spelled the
// one way with an optional 成, then 打 or the origin in brackets, and after that anything, the
// time column among it. What is read before the rest holds no bracket but the origin's, whose
// text is two digits, so the column cannot open in it and the rest is scanned as a line of its
// own. Nothing for a line of any other shape, broken ones included: the general road reads it.
std::optional<ParsedKifMove> read_plain_move_line(std::string_view line, std::optional<Square> previous) {
  std::string_view text = skip_ply_number(line);
  const auto square = read_kif_square(text, previous);
  if (!square) return std::nullopt;
  text.remove_prefix(square->length);
  const auto named = read_piece_name(text);
  if (!named) return std::nullopt;
  const auto move = read_move(text, *named, square->square);
  if (!move || !move->is_normal()) return std::nullopt;
  ParsedKifMove parsed{*move, square->square, std::nullopt, line};
  const auto rest = static_cast<std::size_t>(text.data() - line.data());
  if (const std::optional<MoveLineScan> plain = read_plain_time_column(line, rest)) {
    // Only ASCII spaces stand between the move and the column, and about the column's parts.
    parsed.text = trim_unicode_white_space(line.substr(0, rest));
    std::size_t begin = plain->column_begin;
    std::size_t end = begin;
    while (line[end] != '/') ++end;
    while (line[begin] == ' ') ++begin;
    while (end > begin && line[end - 1] == ' ') --end;
    parsed.time_ms = parse_elapsed_time(line.substr(begin, end - begin));
    return parsed;
  }
  const MoveLineScan scan = scan_move_line(line, rest);
  if (scan.column_open != NONE) {
    parsed.text = trim_unicode_white_space(line.substr(0, scan.column_open));
    parsed.time_ms = column_time(line, scan);
  }
  return parsed;
}

}  // namespace

std::string normalize_kif_piece_names(std::string_view line) {
  std::string text(line);
  for (const auto& [from, to] : SPELLINGS) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t at; (at = text.find(from, pos)) != std::string::npos; pos = at + from.size()) {
      out.append(text, pos, at - pos);
      out += to;
    }
    out.append(text, pos);
    text = std::move(out);
  }
  return text;
}

std::string_view skip_ply_number(std::string_view line) {
  line = trim_unicode_white_space_start(line);
  while (!line.empty() && is_ascii_digit(line[0])) line.remove_prefix(1);
  return trim_unicode_white_space_start(line);
}

bool starts_like_kif_move(std::string_view line) {
  const std::string_view rest = skip_ply_number(line);
  return rest.starts_with(SAME_SQUARE) || parse_kif_square(rest, std::nullopt).has_value();
}

std::expected<ParsedKifMove, KifError> parse_kif_move_line(std::string_view line, std::optional<Square> previous) {
  if (auto parsed = read_plain_move_line(line, previous)) return *parsed;
  const auto fail = [&] { return std::unexpected(KifError::invalid_move(line)); };
  const MoveLineScan scan = scan_move_line(line);
  ParsedKifMove parsed{MOVE_NONE, SQ_NONE, std::nullopt, line};
  if (scan.column_open != NONE) {
    parsed.text = trim_unicode_white_space(line.substr(0, scan.column_open));
    parsed.time_ms = column_time(line, scan);
  }
  // The spellings hold no bracket, so the column is the same in the normalised line; most lines
  // spell every piece the one way and are read in place.
  std::string normalized;
  std::string_view text = parsed.text;
  if (scan.alternative < scan.column_open) {
    normalized = normalize_kif_piece_names(text);
    text = normalized;
  }
  text = skip_ply_number(text);
  const auto square = parse_kif_square(text, previous);
  if (!square) return std::unexpected(square.error());
  parsed.to = square->square;
  text.remove_prefix(square->length);
  const auto named = read_piece_name(text);
  if (!named) return fail();

  std::optional<Move> move;
  if (text.starts_with(DROPS)) {
    move = drop_move(named->type, parsed.to);
  } else {
    const std::size_t open = text.find('(');
    const std::size_t close = open == NONE ? open : text.find(')', open);
    if (close == NONE) return fail();
    const std::string_view origin = text.substr(open + 1, close - open - 1);
    if (origin.size() != 2 || origin[0] < '1' || origin[0] > '9' || origin[1] < '1' || origin[1] > '9') return fail();
    const Square from = make_square(File(origin[0] - '1'), Rank(origin[1] - '1'));
    move = named->promote ? Move::new_promote(from, parsed.to) : Move::new_normal(from, parsed.to);
  }
  if (!move || !move->is_normal()) return fail();
  parsed.move = *move;
  return parsed;
}

}  // namespace tavlon
