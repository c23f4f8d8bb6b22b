/*
 * Writes a position as a KIF board diagram with hand lines, and reads such diagrams and hand lines
 * back. Reading is lenient: unknown cells and characters are passed over and no error is reported.
 * The results are maps keyed by CSA piece code, with '+' for Black and '-' for White, and squares
 * numbered from 1. Hands and board are read by separate functions, so the caller has to bring them
 * together.
 */
#include "records/formats/kif/kif_board.h"

#include <algorithm>
#include <array>
#include <utility>

#include "records/formats/kif/kif_text.h"
#include "records/formats/piece_codes.h"
#include "text/kanji.h"
#include "text/unicode.h"

namespace tavlon {

namespace {

// Diagram kanji by piece type 1-14.
constexpr std::array<std::string_view, 15> DIAGRAM_KANJI{
    "", "歩", "香", "桂", "銀", "角", "飛", "金", "玉", "と", "杏", "圭", "全", "馬", "龍",
};

// Kanji read in a diagram cell, with the aliases 王 and 竜.
constexpr std::array<std::pair<std::string_view, PieceType>, 16> CELL_KANJI{{
    {"歩", PAWN}, {"香", LANCE}, {"桂", KNIGHT}, {"銀", SILVER}, {"金", GOLD}, {"角", BISHOP},
    {"飛", ROOK}, {"玉", KING}, {"王", KING}, {"と", PRO_PAWN}, {"杏", PRO_LANCE}, {"圭", PRO_KNIGHT},
    {"全", PRO_SILVER}, {"馬", HORSE}, {"龍", DRAGON}, {"竜", DRAGON},
}};

// Hand kinds in the order a hand line lists them.
constexpr std::array<std::pair<std::string_view, HandPiece>, 7> HAND_KANJI{{
    {"歩", HAND_PAWN}, {"香", HAND_LANCE}, {"桂", HAND_KNIGHT}, {"銀", HAND_SILVER},
    {"金", HAND_GOLD}, {"角", HAND_BISHOP}, {"飛", HAND_ROOK},
}};

// The two leading spaces stand over the border and the side mark, which puts each number above the
// kanji of its column.
constexpr std::string_view FILE_NUMBER_LINE = "  ９ ８ ７ ６ ５ ４ ３ ２ １";

// The CSA code of a piece kanji read in a hand line (kings included; the SFEN builder skips them).
std::optional<std::string_view> hand_code(std::string_view kanji) {
  // The table also holds promoted pieces, which cannot be in a hand; the test against KING leaves
  // them out.
  for (const auto& [name, pt] : CELL_KANJI) {
    if (name == kanji && (pt <= KING)) return CSA_PIECE_CODES[pt];
  }
  return std::nullopt;
}

// The value of a kanji numeral digit, 〇 and 零 as 0, 十 as 10; nothing otherwise.
std::optional<uint8_t> kanji_digit(std::string_view c) {
  if (c == "〇" || c == "零") return 0;
  for (std::size_t i = 0; i < KANJI_NUMERALS.size(); ++i) {
    // The numerals start at 一, so the value is the index plus one.
    if (KANJI_NUMERALS[i] == c) return static_cast<uint8_t>(i + 1);
  }
  return std::nullopt;
}

// The value of an ASCII or full-width decimal digit.
std::optional<uint8_t> decimal_digit(std::string_view c) {
  if (c.size() == 1 && c[0] >= '0' && c[0] <= '9') return static_cast<uint8_t>(c[0] - '0');
  for (std::size_t i = 0; i < FULLWIDTH_DIGITS.size(); ++i) {
    if (FULLWIDTH_DIGITS[i] == c) return static_cast<uint8_t>(i + 1);
  }
  // The full-width table starts at １, which leaves zero to be matched by itself.
  if (c == "０") return 0;
  return std::nullopt;
}

// Clamps to 255 instead of wrapping, so an absurdly long count cannot turn into a small one.
uint8_t saturating(unsigned value) { return static_cast<uint8_t>(value > 255 ? 255 : value); }

}  // namespace

std::string kif_hand_text(Hand hand) {
  std::string text;
  for (const auto& [kanji, hp] : HAND_KANJI) {
    const uint32_t count = hand.count(hp);
    if (count == 0) continue;
    if (!text.empty()) text += IDEOGRAPHIC_SPACE;
    text += kanji;
    // A single piece is written without a count: one rook and two pawns give 歩二, a space and 飛.
    if (count > 1) text += kanji_number(count);
  }
  return text.empty() ? std::string("なし") : text;
}

std::vector<std::string> write_kif_board(const Position& position) {
  std::vector<std::string> lines;
  lines.push_back("後手の持駒：" + kif_hand_text(position.hand(WHITE)));
  lines.emplace_back(FILE_NUMBER_LINE);
  lines.emplace_back(BOARD_BORDER);
  for (int rank = 0; rank < 9; ++rank) {
    std::string row = "|";
    // Files run from 9 down to 1, as the diagram is seen from Black's side.
    for (int file = 8; file >= 0; --file) {
      const Piece pc = position.piece_on(make_square(File(file), Rank(rank)));
      const PieceType pt = type_of(pc);
      // The kanji table ends at DRAGON, so a higher type must not be used as an index; it is drawn
      // as an empty square.
      if (pc == NO_PIECE || pt > DRAGON) {
        row += " ・";
        continue;
      }
      row += color_of(pc) == WHITE ? 'v' : ' ';
      row += DIAGRAM_KANJI[pt];
    }
    row += '|';
    row += KANJI_NUMERALS[static_cast<std::size_t>(rank)];
    lines.push_back(std::move(row));
  }
  lines.emplace_back(BOARD_BORDER);
  lines.push_back("先手の持駒：" + kif_hand_text(position.hand(BLACK)));
  lines.emplace_back(position.side_to_move() == BLACK ? "先手番" : "後手番");
  return lines;
}

bool is_kif_board_header(std::string_view line) {
  return line.find("９") != std::string_view::npos && line.find("１") != std::string_view::npos &&
         trim_unicode_white_space(line).starts_with("９");
}

// The line at the index is the file-number line and is not examined. Both borders are optional,
// and a text that ends early gives the rows found so far.
KifBoardRows parse_kif_board_row(const std::vector<std::string_view>& lines, std::size_t index) {
  KifBoardRows result{index + 1, {}};
  if (result.next < lines.size() && trim_unicode_white_space(lines[result.next]).starts_with('+')) ++result.next;
  for (uint8_t rank = 1; rank <= 9 && result.next < lines.size(); ++rank, ++result.next) {
    std::string_view row = trim_unicode_white_space(lines[result.next]);
    if (row.starts_with('|')) row.remove_prefix(1);
    // Cells are two characters each: the side mark (a space, "v" or "^") and the piece.
    std::size_t pos = 0;
    // A row shorter than nine cells simply leaves its remaining files out of the map.
    for (uint8_t file = 9; file >= 1 && pos < row.size() && row[pos] != '|'; --file) {
      const std::size_t begin = pos;
      // Counted in characters, not bytes, because the mark is one byte and the kanji three.
      for (int i = 0; i < 2 && pos < row.size(); ++i) pos += decode_utf8(row, pos).length;
      std::string_view cell = trim_unicode_white_space(row.substr(begin, pos - begin));
      // An empty square gets no entry, so absence from the map means empty.
      if (cell.empty() || cell == "・") continue;
      // An unmarked piece is Black's. In a first row beginning |v香 ・ the first cell stores a White
      // lance at file 9, rank 1, and the second stores nothing for file 8.
      char sign = '+';
      if (cell.starts_with('v') || cell.starts_with('^')) {
        sign = '-';
        cell.remove_prefix(1);
      }
      for (const auto& [kanji, pt] : CELL_KANJI) {
        if (kanji == cell) result.board[{file, rank}] = {std::string(CSA_PIECE_CODES[pt]), sign};
      }
    }
  }
  if (result.next < lines.size() && trim_unicode_white_space(lines[result.next]).starts_with('+')) ++result.next;
  return result;
}

// Spaces are removed first, so a count may be separated from its piece. The rest is read as a
// piece followed by an optional count, until the text ends.
CsaHandCounts parse_kif_hand_line(std::string_view value) {
  CsaHandCounts counts;
  std::string text;
  for (std::size_t pos = 0; pos < value.size();) {
    const Utf8Char c = decode_utf8(value, pos);
    if (c.code_point != ' ' && c.code_point != 0x3000) text.append(value.substr(pos, c.length));
    pos += c.length;
  }
  if (text.empty() || text == "なし") return counts;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Utf8Char c = decode_utf8(text, pos);
    const auto code = hand_code(std::string_view(text).substr(pos, c.length));
    pos += c.length;
    // Characters that name no hand piece are skipped one at a time.
    if (!code) continue;
    // A count of kanji numerals (十八) or of decimal digits (18, １８); none means one.
    unsigned accumulator = 0, total = 0;
    bool any = false;
    while (pos < text.size()) {
      const Utf8Char d = decode_utf8(text, pos);
      const std::string_view digit = std::string_view(text).substr(pos, d.length);
      if (digit == "十") {
        // 十 multiplies the digit before it, or counts as ten without one. 十八 gives a total of 10
        // and then 8, so 18; 二十 gives 2 times 10.
        total = saturating(total + (accumulator < 2 ? 1 : accumulator) * 10);
        accumulator = 0;
      } else if (const auto k = kanji_digit(digit).or_else([&] { return decimal_digit(digit); })) {
        // Decimal digits shift the earlier ones up: １８ goes from 1 to 18. Clamping at every step
        // also keeps the arithmetic from overflowing.
        accumulator = saturating(accumulator * 10 + *k);
      } else {
        break;
      }
      any = true;
      pos += d.length;
    }
    unsigned count = saturating(total + accumulator);
    // A written zero is read as one, like a missing count.
    if (!any || count == 0) count = 1;
    uint8_t& entry = counts[std::string(*code)];
    // A kind listed twice adds up: 歩二歩三 gives five pawns.
    entry = saturating(entry + count);
  }
  return counts;
}

bool read_kif_hand_line(std::string_view line, CsaHandMap& hands) {
  char side = 0;
  // In handicap games the sides are called 下手 and 上手, which stand for Black and White here.
  if (line.starts_with("先手の持駒") || line.starts_with("下手の持駒")) side = '+';
  if (line.starts_with("後手の持駒") || line.starts_with("上手の持駒")) side = '-';
  if (side == 0) return false;
  // The value is the second piece when the line is cut at every colon.
  std::size_t begin = std::string_view::npos;
  std::size_t separator = 0;
  for (const std::string_view colon : {FULLWIDTH_COLON, std::string_view(":")}) {
    const std::size_t at = line.find(colon);
    // npos is the largest value, so a colon that is not found never wins and the earlier of the
    // two kinds is kept.
    if (at < begin) {
      begin = at;
      separator = colon.size();
    }
  }
  // The line still counts as a hand line, but without a colon it has no value and the map is left
  // as it was.
  if (begin == std::string_view::npos) return true;
  const std::string_view rest = line.substr(begin + separator);
  // With no further colon both searches give npos, and the value runs to the end of the line.
  const std::size_t end = std::min(rest.find(FULLWIDTH_COLON), rest.find(':'));
  // A later line for the same side replaces the earlier counts.
  hands[side] = parse_kif_hand_line(rest.substr(0, end));
  return true;
}

}  // namespace tavlon
