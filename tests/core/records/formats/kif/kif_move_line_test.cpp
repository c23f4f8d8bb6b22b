#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "records/formats/kif/kif_move_line.h"
#include "records/formats/kif/kif_text.h"
#include "records/time_control.h"
#include "text/unicode.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

// A read move line as text: the USI move, the time in ms or "-", and the line without its time
// column in brackets; or the error message.
std::string move_line_reading(const std::expected<ParsedKifMove, KifError>& parsed) {
  if (!parsed) return parsed.error().message();
  return format_text("{} {} [{}]", parsed->move.to_usi(), parsed->time_ms ? std::to_string(*parsed->time_ms) : "-",
                     parsed->text);
}

struct MoveLineForm {
  std::string_view line;
  std::string_view reading;
};

void PrintTo(const MoveLineForm& c, std::ostream* os) { *os << testing::PrintToString(std::string(c.line)); }

// The previous destination is 7f throughout.
class KifMoveLineForms : public testing::TestWithParam<MoveLineForm> {};

TEST_P(KifMoveLineForms, ReadAsTheirColumnsSay) {
  EXPECT_EQ(move_line_reading(parse_kif_move_line(GetParam().line, SQ_7F)), GetParam().reading);
}

INSTANTIATE_TEST_SUITE_P(
    TimeColumns, KifMoveLineForms,
    testing::Values(
        MoveLineForm{"1 ７六歩(77)   ( 0:01/00:00:01)", "7g7f 1000 [1 ７六歩(77)]"},
        // Ideographic spaces between the columns, and inside the time column around its parts.
        MoveLineForm{"1\u3000７六歩(77)\u3000( 0:01/00:00:01)", "7g7f 1000 [1\u3000７六歩(77)]"},
        MoveLineForm{"1 ７六歩(77)(\u30000:05\u3000/00)", "7g7f 5000 [1 ７六歩(77)]"},
        MoveLineForm{"1 ７六歩(77)    (00:01 / 00:00:01)", "7g7f 1000 [1 ７六歩(77)]"},
        // Full-width brackets and colons, and brackets of both widths around one column.
        MoveLineForm{"1 ７六歩(77)（ 1:02/00:01:02）", "7g7f 62000 [1 ７六歩(77)]"},
        MoveLineForm{"1 ７六歩(77)（ 1:02/00:01:02)", "7g7f 62000 [1 ７六歩(77)]"},
        MoveLineForm{"1 ７六歩(77)( 1:02/00:01:02）", "7g7f 62000 [1 ７六歩(77)]"},
        MoveLineForm{"1 ７六歩(77)(0：05/0)", "7g7f 5000 [1 ７六歩(77)]"},
        // A full-width slash is no slash: no column.
        MoveLineForm{"1 ７六歩(77)（0：05／0）", "7g7f - [1 ７六歩(77)（0：05／0）]"},
        // Malformed columns: an unreadable time is none; without a slash, a colon or a closing
        // bracket, or empty, the brackets are no column and stay in the move text.
        MoveLineForm{"1 ７六歩(77) ( x:yy/00:00:01)", "7g7f - [1 ７六歩(77)]"},
        MoveLineForm{"1 ７六歩(77) ( 0:01)", "7g7f - [1 ７六歩(77) ( 0:01)]"},
        MoveLineForm{"1 ７六歩(77) ( 5/0)", "7g7f - [1 ７六歩(77) ( 5/0)]"},
        MoveLineForm{"1 ７六歩(77) ( 0:01/00:00:01", "7g7f - [1 ７六歩(77) ( 0:01/00:00:01]"},
        MoveLineForm{"1 ７六歩(77) ()", "7g7f - [1 ７六歩(77) ()]"},
        MoveLineForm{"1 ７六歩(77) (5:/0)", "7g7f 5000 [1 ７六歩(77)]"},
        MoveLineForm{"1 ７六歩(77) ( 1:02:03/0)", "7g7f 3723000 [1 ７六歩(77)]"},
        MoveLineForm{"1 ７六歩(77) ( 71582:47/0)", "7g7f 4294967000 [1 ７六歩(77)]"},
        MoveLineForm{"1 ７六歩(77) ( 71582:48/0)", "7g7f - [1 ７六歩(77)]"},
        MoveLineForm{"1 ７六歩(77) ( 0:06/0)+", "7g7f 6000 [1 ７六歩(77)]"},
        // The rightmost bracket whose text up to the next closing bracket holds both wins, the
        // brackets opened before that closing one included.
        MoveLineForm{"1 ７六歩(77) ( 0:01/00:00:01) (x)", "7g7f 1000 [1 ７六歩(77)]"},
        MoveLineForm{"1 ７六歩(77) (1/2:3) ( 0:04/0)", "7g7f 4000 [1 ７六歩(77) (1/2:3)]"},
        MoveLineForm{"1 ７六歩(77) ( 0:04/0) (1/2:3)", "7g7f 1000 [1 ７六歩(77) ( 0:04/0)]"},
        MoveLineForm{"1 ７六歩(77) ((0:05/1)", "7g7f 5000 [1 ７六歩(77) (]"},
        MoveLineForm{"1 ７六歩(77) (0:05(/1)", "7g7f 0 [1 ７六歩(77)]"},
        MoveLineForm{"1 ７六歩(77) (/(0:05)", "7g7f - [1 ７六歩(77)]"},
        // A column in front of the origin leaves the move without one.
        MoveLineForm{"1 ７六歩( 0:01/00:00:01)(77)", "invalid KIF move: 1 ７六歩( 0:01/00:00:01)(77)"},
        // Bytes that are no UTF-8 beside and inside the column, and a closing bracket cut short.
        MoveLineForm{"1 ７六歩(77)\xff\xfe ( 0:01/00:00:01)", "7g7f 1000 [1 ７六歩(77)\xff\xfe]"},
        MoveLineForm{"1 ７六歩(77) (\xe3 0:01/0)", "7g7f 1000 [1 ７六歩(77)]"},
        MoveLineForm{"1 ７六歩(77) ( 0:01/0\xef\xbc", "7g7f - [1 ７六歩(77) ( 0:01/0\xef\xbc]"},
        MoveLineForm{"1 ７六歩(77) ( 0:01/0\xef\xbc\x89", "7g7f 1000 [1 ７六歩(77)]"}));

INSTANTIATE_TEST_SUITE_P(
    Moves, KifMoveLineForms,
    testing::Values(
        MoveLineForm{"4 ５五歩打 ( 0:02/00:00:03)", "P*5e 2000 [4 ５五歩打]"},
        MoveLineForm{"4 ５五歩\u3000打", "P*5e - [4 ５五歩\u3000打]"}, MoveLineForm{"4 ５五歩成打", "P*5e - [4 ５五歩成打]"},
        MoveLineForm{"4 ５五歩打(56)", "P*5e - [4 ５五歩打(56)]"}, MoveLineForm{"4 ５五と打", "invalid KIF move: 4 ５五と打"},
        MoveLineForm{"4 ５五玉打", "invalid KIF move: 4 ５五玉打"}, MoveLineForm{"4 ５五成銀打", "invalid KIF move: 4 ５五成銀打"},
        // ASCII and full-width file digits, with and without a ply number and the space after it.
        MoveLineForm{"5 5五歩(56)", "5f5e - [5 5五歩(56)]"}, MoveLineForm{"5 ５五歩(56)", "5f5e - [5 ５五歩(56)]"},
        MoveLineForm{"1７六歩(77)", "7g7f - [1７六歩(77)]"}, MoveLineForm{"７六歩(77)", "7g7f - [７六歩(77)]"},
        MoveLineForm{"同\u3000歩(77)", "7g7f - [同\u3000歩(77)]"},
        MoveLineForm{"2 同歩(77) ( 0:03/00:00:04)", "7g7f 3000 [2 同歩(77)]"},
        // Other spellings: in the move they read as the usual names, in the messages too; after
        // it they are left as written.
        MoveLineForm{"7 ５八王(59)", "5i5h - [7 ５八王(59)]"}, MoveLineForm{"7 ７六竜(77)", "7g7f - [7 ７六竜(77)]"},
        MoveLineForm{"7 ５八玉(59) 王手 ( 0:01/0)", "5i5h 1000 [7 ５八玉(59) 王手]"},
        MoveLineForm{"7 76王(77)", "invalid KIF move: 76玉(77)"}, MoveLineForm{"5 ２二成銀(31)", "3a2b - [5 ２二成銀(31)]"},
        MoveLineForm{"5 ２二全(31)", "3a2b - [5 ２二全(31)]"},
        // Promotion right after the name only; text before the origin is skipped.
        MoveLineForm{"5 ２二角成(88)", "8h2b+ - [5 ２二角成(88)]"}, MoveLineForm{"5 ２二角不成(88)", "8h2b - [5 ２二角不成(88)]"},
        MoveLineForm{"5 ２二角 成(88)", "8h2b - [5 ２二角 成(88)]"}, MoveLineForm{"6 ７六歩 (77)", "7g7f - [6 ７六歩 (77)]"},
        MoveLineForm{"6 ７六歩不成 (77)", "7g7f - [6 ７六歩不成 (77)]"},
        // Broken origins and destinations.
        MoveLineForm{"6 ７六歩(7７)", "invalid KIF move: 6 ７六歩(7７)"},
        MoveLineForm{"6 ７六歩(00)", "invalid KIF move: 6 ７六歩(00)"},
        MoveLineForm{"6 ７六歩(77", "invalid KIF move: 6 ７六歩(77"},
        MoveLineForm{"6 ７六歩（77）", "invalid KIF move: 6 ７六歩（77）"},
        MoveLineForm{"1 1一香(11)", "invalid KIF move: 1 1一香(11)"}, MoveLineForm{"6 ７六", "invalid KIF move: 6 ７六"},
        MoveLineForm{"6 ７六x(77)", "invalid KIF move: 6 ７六x(77)"},
        MoveLineForm{"6 ７十歩(77)", "invalid KIF move: ７十歩(77)"},
        MoveLineForm{"6 ０六歩(77)", "invalid KIF move: ０六歩(77)"}));

// The straightforward reading the one-pass reader must agree with: the spellings normalised over
// the whole line, each opening bracket tried from the right for the time column, and the move
// read from what stands before it, drops through their USI text.
std::optional<std::pair<std::size_t, std::string_view>> reference_time_column(std::string_view line) {
  for (std::size_t pos = line.size(); pos-- > 0;) {
    const std::string_view rest = line.substr(pos);
    const std::size_t width = rest.starts_with("(") ? 1 : rest.starts_with("（") ? 3 : 0;
    if (width == 0) continue;
    const std::size_t close = std::min(line.find(")", pos + width), line.find("）", pos + width));
    if (close == std::string_view::npos) continue;
    const std::string_view column = line.substr(pos + width, close - pos - width);
    if (column.find('/') != std::string_view::npos &&
        (column.find(':') != std::string_view::npos || column.find("：") != std::string_view::npos)) {
      return std::pair{pos, column};
    }
  }
  return std::nullopt;
}

std::string reference_move_line_reading(std::string_view line, std::optional<Square> previous) {
  const std::string failure = "invalid KIF move: " + std::string(line);
  const std::string normalized = normalize_kif_piece_names(line);
  std::string_view text = normalized;
  std::optional<uint32_t> time;
  if (const auto column = reference_time_column(normalized)) {
    text = trim_unicode_white_space(text.substr(0, column->first));
    time = parse_elapsed_time(trim_unicode_white_space(column->second.substr(0, column->second.find('/'))));
  }
  const auto original_column = reference_time_column(line);
  const std::string_view move_text =
      original_column ? trim_unicode_white_space(line.substr(0, original_column->first)) : line;

  text = skip_ply_number(text);
  const auto square = parse_kif_square(text, previous);
  if (!square) return square.error().message();
  text = trim_unicode_white_space_start(text.substr(square->length));
  static constexpr std::pair<std::string_view, std::string_view> LINE_LETTERS[] = {
      {"歩", "P"}, {"香", "L"}, {"桂", "N"}, {"銀", "S"}, {"金", "G"}, {"角", "B"}, {"飛", "R"},
      {"玉", "K"}, {"と", "+P"}, {"杏", "+L"}, {"圭", "+N"}, {"全", "+S"}, {"馬", "+B"}, {"龍", "+R"}};
  const auto name = std::ranges::find_if(LINE_LETTERS, [&](const auto& entry) { return text.starts_with(entry.first); });
  if (name == std::end(LINE_LETTERS)) return failure;
  text.remove_prefix(name->first.size());
  const bool promote = text.starts_with("成");
  if (promote) text.remove_prefix(std::string_view("成").size());
  text = trim_unicode_white_space_start(text);
  std::optional<Move> move;
  if (text.starts_with("打")) {
    move = Move::from_usi(format_text("{}*{}", name->second, to_string(square->square)));
  } else {
    const std::size_t open = text.find('(');
    const std::size_t close = open == std::string_view::npos ? open : text.find(')', open);
    if (close == std::string_view::npos || close != open + 3) return failure;
    move = Move::from_usi(format_text("{}{}{}{}", text[open + 1], static_cast<char>(text[open + 2] - '1' + 'a'),
                                      to_string(square->square), promote ? "+" : ""));
  }
  if (!move || !move->is_normal()) return failure;
  return format_text("{} {} [{}]", move->to_usi(), time ? std::to_string(*time) : "-", move_text);
}

// Pieces of move lines: in each list the usual ones first, then broken or unusual ones.
constexpr std::array<std::string_view, 7> LINE_PLIES{"1", "12", "  3", "", "4\u3000", "1２", "０"};
constexpr std::array<std::string_view, 8> LINE_SQUARES{"７六", "同", "同\u3000", "1一", "９九", "76", "０一", "７十"};
constexpr std::array<std::string_view, 18> LINE_NAMES{"歩", "香", "桂", "銀", "金", "角", "飛", "と", "杏",
                                                      "圭", "全", "馬", "龍", "玉", "王", "竜", "成銀", "成香"};
constexpr std::array<std::string_view, 9> LINE_MIDDLES{"", "成", "打", "不成", " ", "\u3000", "成 ", "成打", " 打"};
constexpr std::array<std::string_view, 9> LINE_ORIGINS{"(77)", "(11)", "(99)", "(7７)", "(0:1/2)", "", "(77", "77)", "（77）"};
constexpr std::array<std::string_view, 14> LINE_TIMES{
    "",           "   ( 0:01/00:00:01)", "(00:01 / 00:00:01)", "（ 1:02/00:01:02）", "( 1:02/00:01:02)",
    "  ( x:yy/00:00:01)", "(0：05/0)", "( 0:01/", "(/)", " (12:34:56/1)", " ( 4294967:00/0)", "( 71582:48/0)",
    "( 0:01/)+", "（\u30000:07\u3000/0)"};
constexpr std::array<std::string_view, 24> LINE_EDITS{
    " ", "\u3000", "\u00a0", "\xe3\x80", "\xef\xbc", "\xef", "\xff", "\x80", "(", ")", "（", "）",
    ":", "：", "/", "王", "成", "打", "同", "７", "六", "(77)", "\xe6\xad", "( 0:09/0)"};

std::string random_kif_move_line(std::mt19937_64& rng) {
  // One piece in four from the whole list, the others from its first `usual` pieces.
  const auto pick = [&](const auto& pieces, std::size_t usual) {
    return std::string(pieces[rng() % (rng() % 4 == 0 ? pieces.size() : usual)]);
  };
  std::string line = pick(LINE_PLIES, 3) + " " + pick(LINE_SQUARES, 3) + pick(LINE_NAMES, 13) + pick(LINE_MIDDLES, 3) +
                     pick(LINE_ORIGINS, 3) + pick(LINE_TIMES, 5);
  for (int edits = rng() % 3 == 0 ? 1 + static_cast<int>(rng() % 3) : 0; edits > 0; --edits) {
    const std::size_t at = rng() % (line.size() + 1);
    if (rng() % 3 == 0 && at < line.size()) {
      line.erase(at, 1 + rng() % 3);
    } else {
      line.insert(at, rng() % 4 == 0 ? std::string(1, static_cast<char>(rng() % 256)) : pick(LINE_EDITS, LINE_EDITS.size()));
    }
  }
  return std::string(trim_unicode_white_space(line));
}

TEST(KifMoveLineOracle, AgreesWithTheStraightforwardReading) {
  std::mt19937_64 rng(40);
  int moves = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = random_kif_move_line(rng);
    const std::optional<Square> previous = i % 4 == 0 ? std::nullopt : std::optional<Square>(SQ_7F);
    const auto parsed = parse_kif_move_line(line, previous);
    ASSERT_EQ(move_line_reading(parsed), reference_move_line_reading(line, previous)) << testing::PrintToString(line);
    moves += parsed.has_value();
  }
  // Most lines are moves, so that both roads of the reader are taken.
  EXPECT_GT(moves, 8000);
}

}  // namespace
}  // namespace tavlon
