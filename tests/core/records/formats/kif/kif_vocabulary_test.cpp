/*
 * Checks the building blocks of the KIF and KI2 formats one at a time, without reading a whole
 * game. It goes from splitting text into lines, through header lines, hands, board diagrams and
 * handicap names, to result lines, terminal words and move lines, and ends with the writer's move
 * text and columns. Where a value can be both written and read, several tests feed the written
 * form back to the parser. The tables also fix what is refused, clamped or kept as plain text.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "records/formats/kif/handicap_names.h"
#include "records/formats/kif/kif_board.h"
#include "records/formats/kif/kif_header.h"
#include "records/formats/kif/kif_move_line.h"
#include "records/formats/kif/kif_terminal.h"
#include "records/formats/kif/kif_text.h"
#include "records/formats/kif/kif_writer.h"
#include "support/positions.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

// Feeds the lines in order into one metadata object, so a repeated key meets the value already
// stored.
RecordMetadata header_of(std::initializer_list<std::string_view> lines) {
  RecordMetadata metadata;
  for (const std::string_view line : lines) parse_kif_header_line(metadata, line);
  return metadata;
}

TEST(KifText, SplitsLinesAtEveryKindOfBreak) {
  using Lines = std::vector<std::string_view>;
  // A break ends a line, and what follows the last break is a line too, even when empty: two
  // breaks give three lines.
  EXPECT_EQ(split_record_lines("a\nb\n"), (Lines{"a", "b", ""}));
  // The literal is split before "a" because a is a hex digit, and the \xBF escape would otherwise
  // take it in.
  EXPECT_EQ(split_record_lines("\xEF\xBB\xBF" "a\r\nb\rc\n\nd"), (Lines{"a", "b", "c", "", "d"}));
  // The first \r stands alone and the second pairs with \n, which makes two breaks and one empty
  // line between them.
  EXPECT_EQ(split_record_lines("a\r\r\nb"), (Lines{"a", "", "b"}));
  EXPECT_EQ(split_record_lines(""), (Lines{""}));
  EXPECT_EQ(split_record_lines("\n"), (Lines{"", ""}));
}

// Byte by byte: every "\r", "\n" and "\r\n" ends a line, after the byte-order marks.
std::vector<std::string_view> lines_byte_by_byte(std::string_view text) {
  while (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string_view> lines;
  std::size_t begin = 0;
  // For "a\r\nb" the \r at index 1 pushes "a", the index moves on to the \n, and the next line
  // begins at 3. The bytes of multi-byte UTF-8 characters are all 0x80 or above, so none can be
  // mistaken for a break.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(begin, i - begin));
    // Steps over the second half of \r\n, which would otherwise push an extra empty line. The size
    // check comes first so that a \r at the very end reads nothing past the text.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    begin = i + 1;
  }
  // Pushed without a condition, so the result has one line more than there are breaks and is never
  // empty.
  lines.push_back(text.substr(begin));
  return lines;
}

TEST(KifText, SplitsRandomBreaksAsAByteByByteScan) {
  // The pieces are chosen to meet awkwardly: \r followed by \n forms a pair across two pieces,
  // \n\r is two breaks, and a byte-order mark may be cut short or stand in the middle of the text.
  constexpr std::string_view PIECES[] = {"a", "７六歩", "\r", "\n", "\r\n", "\n\r", "\xEF\xBB\xBF", "\xEF\xBB", "\xff", " "};
  std::mt19937_64 rng(7);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    // Joins 0 to 11 pieces, so the empty text is covered too.
    for (int n = static_cast<int>(rng() % 12); n > 0; --n) text += PIECES[rng() % std::size(PIECES)];
    ASSERT_EQ(split_record_lines(text), lines_byte_by_byte(text)) << testing::PrintToString(text);
  }
}

TEST(KifHeader, ReadsKeysSynonymsAndColons) {
  const RecordMetadata m = header_of({"先手：", "上手：羽生", "開始日：2024/01/02", "最大手数：abc", "手合割：香落ち",
                                      "持ち時間：10分+30秒", "no colon here", "備考:a", "備考：b", "key:x：y"});
  // A key with nothing after the colon is stored as an empty value, which is not the same as
  // having no value.
  EXPECT_EQ(m.get(RecordMetadataKey::BlackPlayer), "");
  // 上手 is the handicap game's name for White and fills the same field as 後手.
  EXPECT_EQ(m.get(RecordMetadataKey::WhitePlayer), "羽生");
  EXPECT_EQ(m.get(RecordMetadataKey::StartDate), "2024/01/02");
  EXPECT_EQ(m.max_moves, std::nullopt);
  // 備考 was given twice, once with an ASCII colon and once with a full-width one. Both are
  // accepted, and the second value joins the first after a line break.
  EXPECT_EQ(m.get(RecordMetadataKey::Comment), "a\nb");
  // 10 minutes become 600 seconds, and the part after the plus sign fills the second field.
  EXPECT_EQ(m.time_control, (TimeControl{600, 30, 0}));
  // A line holding both colons is cut at the full-width one. A value read in part or not at all
  // keeps its text beside its field.
  EXPECT_EQ(m.attributes, (std::map<std::string, std::string>{
                              {"key:x", "y"}, {"手合割", "香落ち"}, {"持ち時間", "10分+30秒"}, {"最大手数", "abc"}}));
  // A limit of zero written with units counts as no time control at all.
  EXPECT_EQ(header_of({"持ち時間：0分"}).time_control, std::nullopt);
  // Three bare numbers joined by plus signs are taken as seconds, field by field.
  EXPECT_EQ(header_of({"持ち時間：600+10+0"}).time_control, (TimeControl{600, 10, 0}));
}

TEST(KifHeader, WritesInFixedOrderAndReadsBack) {
  RecordMetadata m;
  m.set(RecordMetadataKey::BlackPlayer, "A");
  m.set(RecordMetadataKey::Event, "E");
  // The empty line is dropped, the spaces around "two" are trimmed, and each remaining line
  // becomes a 備考 line of its own.
  m.set(RecordMetadataKey::Comment, "one\n\n two \r\nthree");
  m.set(RecordMetadataKey::GameName, "not written");
  m.time_control = TimeControl{5400, 30, 5};
  // An all-zero control is still a value. It is written as 0+0+0, which reads back as zeros,
  // whereas 0分 would read back as none.
  m.black_time_control = TimeControl{0, 0, 0};
  m.max_moves = 256;
  // Left out of the header lines, unlike the custom 戦型 attribute below.
  m.set_attribute("手合割", "平手");
  m.set_attribute("戦型", "矢倉");
  std::vector<std::string> lines;
  ASSERT_TRUE(write_kif_header(lines, m).has_value());
  // The order is the writer's and not the order of the calls above: 棋戦 comes first although the
  // player was set before it. 5400 seconds are split into 1時間30分.
  EXPECT_EQ(lines, (std::vector<std::string>{"棋戦：E", "持ち時間：1時間30分秒読み30秒加算5秒", "先手持ち時間：0+0+0",
                                             "最大手数：256", "備考：one", "備考：two", "備考：three", "先手：A",
                                             "戦型：矢倉"}));
  // Compares the time controls alone, since trimming the comment and leaving out the game name
  // make the header as a whole impossible to restore.
  RecordMetadata again;
  for (const std::string& line : lines) parse_kif_header_line(again, line);
  EXPECT_EQ(again.time_control, m.time_control);
  EXPECT_EQ(again.black_time_control, m.black_time_control);
}

// What keeps the metadata from being written as header lines; nothing when it can be.
std::optional<std::string> kif_header_problem(const RecordMetadata& metadata) {
  std::vector<std::string> lines;
  const auto written = write_kif_header(lines, metadata);
  if (written) return std::nullopt;
  // A refusal must leave the output untouched, so that a caller never holds half a header.
  EXPECT_TRUE(lines.empty());
  return written.error();
}

TEST(KifHeader, RefusesWhatCannotStayOnOneLine) {
  RecordMetadata m;
  // The second half would read back as a separate header line and set the White player.
  m.set(RecordMetadataKey::BlackPlayer, "A\n後手：B");
  EXPECT_EQ(kif_header_problem(m), "header value BLACK_PLAYER holds a line break");
  // Reading cuts a line at its colon, so a key holding either kind would come back shortened, with
  // the rest moved into the value.
  for (const std::string_view key : {"a：b", "a:b", "a\nb"}) {
    RecordMetadata custom;
    custom.set_attribute(std::string(key), "v");
    EXPECT_TRUE(kif_header_problem(custom).has_value()) << key;
  }
  RecordMetadata comment;
  // The one header value here that may hold breaks, because it can be spread over repeated 備考
  // lines.
  comment.set(RecordMetadataKey::Comment, "several\nlines");
  EXPECT_EQ(kif_header_problem(comment), std::nullopt);
}

struct HandCase {
  std::string_view value;
  CsaHandCounts counts;
};

class KifHandLine : public testing::TestWithParam<HandCase> {};

// A piece without a number counts as one, and a repeated piece adds up: 歩十 歩 is 10 + 1 = 11.
// Kanji, ASCII and full-width digits are all read. The parser does not hold a count to the pieces
// of a real set, so 歩二十 gives 20, while 歩九九九九 stops at 255. Both なし and an empty value give no
// pieces.
TEST_P(KifHandLine, ReadsCountsInKanjiAndDigits) { EXPECT_EQ(parse_kif_hand_line(GetParam().value), GetParam().counts); }

INSTANTIATE_TEST_SUITE_P(Cases, KifHandLine,
                         testing::Values(HandCase{"歩十八　飛", {{"FU", 18}, {"HI", 1}}}, HandCase{"歩18", {{"FU", 18}}},
                                         HandCase{"歩１１", {{"FU", 11}}}, HandCase{"歩十一", {{"FU", 11}}},
                                         HandCase{"歩二十", {{"FU", 20}}}, HandCase{"歩十 歩", {{"FU", 11}}},
                                         HandCase{"なし", {}}, HandCase{"", {}}, HandCase{"金四　銀", {{"KI", 4}, {"GI", 1}}},
                                         HandCase{"歩九九九九", {{"FU", 255}}}));

TEST(KifHandText, WritesCountsAsKanjiNumerals) {
  Hand hand;
  EXPECT_EQ(kif_hand_text(hand), "なし");
  hand.add(HAND_PAWN, 3);
  // A single piece is written without a numeral, so the rook shows as 飛 alone.
  hand.add(HAND_ROOK);
  EXPECT_EQ(kif_hand_text(hand), "歩三　飛");
  Hand pawns;
  pawns.add(HAND_PAWN, 18);
  EXPECT_EQ(kif_hand_text(pawns), "歩十八");
  EXPECT_EQ(parse_kif_hand_line(kif_hand_text(pawns)), (CsaHandCounts{{"FU", 18}}));
}

TEST(KifBoard, DiagramCellsAndAliases) {
  // Index 0 is the file heading, 1 and 11 are the borders, and 2 to 10 are the nine ranks. Empty
  // or short rows still use up their rank.
  const std::vector<std::string_view> lines{"  ９ ８ ７ ６ ５ ４ ３ ２ １", "+---------------------------+",
                                            "|v王^竜 と ・ ・ ・ ・ ・ ・|一", "| ・|二", "", "", "", "", "", "", "",
                                            "+---------------------------+", "next"};
  const KifBoardRows rows = parse_kif_board_row(lines, 0);
  // Points just past the lower border, at "next", where the caller goes on reading.
  EXPECT_EQ(rows.next, 12u);
  // Both v and ^ mark White's pieces and a space marks Black's. 王 and 竜 are other spellings that
  // map to OU and RY. Cells run from file 9 downwards, so the third one is on file 7.
  EXPECT_EQ(rows.board, (CsaBoardMap{{{9, 1}, {"OU", '-'}}, {{8, 1}, {"RY", '-'}}, {{7, 1}, {"TO", '+'}}}));
}

TEST(HandicapNames, BothWaysIncludingSevenPieces) {
  // The left and right forms mirror each other: here White keeps the silver on file 7, and in the
  // right form the one on file 3.
  EXPECT_EQ(handicap_sfen_from_name("左七枚落ち"), "2sgkg3/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1");
  EXPECT_EQ(handicap_sfen_from_name("右七枚落ち"), "3gkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1");
  EXPECT_EQ(handicap_name(HandicapPreset::Lance), "香落ち");
  EXPECT_EQ(handicap_name(HandicapPreset::SevenRight), "右七枚落ち");
  // Presets without a traditional name give nothing, which leaves the caller to describe the start
  // in another way.
  EXPECT_EQ(handicap_name(HandicapPreset::EmptyBoard), std::nullopt);
  EXPECT_EQ(handicap_name(HandicapPreset::None), std::nullopt);
  EXPECT_EQ(handicap_sfen_from_name("その他"), std::nullopt);
}

// The side is the one to move when the game ended, and it settles the winner when the line names
// none. A row without a kind expects the line to be no result line; its result field is then not
// compared.
struct ResultCase {
  std::string_view line;
  Color side;
  std::optional<SpecialKind> kind;
  GameResult result;
};

class KifResultLine : public testing::TestWithParam<ResultCase> {};

TEST_P(KifResultLine, NamesTheTerminal) {
  const auto special = parse_kif_result_line(GetParam().line, GetParam().side);
  // Compares presence first, since the checks below dereference both optionals.
  ASSERT_EQ(special.has_value(), GetParam().kind.has_value());
  // Reached with nothing to compare when both sides agree that the line names no ending.
  if (!special) return;
  EXPECT_EQ(special->kind.tag, *GetParam().kind);
  EXPECT_EQ(special->result, GetParam().result);
}

// A side named in the line decides the result: 先手の不戦敗 is a win for White. With no side named, as
// in 詰み, the side to move has lost, so BLACK gives a win for White. A line must begin with まで and
// say something after the move count to name an ending.
INSTANTIATE_TEST_SUITE_P(
    Cases, KifResultLine,
    testing::Values(ResultCase{"まで91手で後手の勝ち", BLACK, SpecialKind::Resign, GameResult::WhiteWin},
                    ResultCase{"まで91手で時間切れにより先手の勝ち", WHITE, SpecialKind::Timeout, GameResult::BlackWinByTimeout},
                    ResultCase{"まで91手で詰み", BLACK, SpecialKind::Resign, GameResult::WhiteWin},
                    ResultCase{"まで50手で上手の不戦勝", BLACK, SpecialKind::WinByDefault, GameResult::WhiteWinByForfeit},
                    ResultCase{"まで50手で先手の不戦敗", BLACK, SpecialKind::LoseByDefault, GameResult::WhiteWinByForfeit},
                    ResultCase{"まで11手詰", WHITE, SpecialKind::Resign, GameResult::BlackWin},
                    ResultCase{"まで50手で千日手", BLACK, SpecialKind::RepetitionDraw, GameResult::DrawByRepetition},
                    ResultCase{"まで50手で先手の反則負け", BLACK, SpecialKind::LoseByIllegalMove,
                               GameResult::WhiteWinByIllegalMove},
                    // A line naming no ending it knows, a side-less declaration among them, names
                    // one of its own.
                    ResultCase{"まで50手で入玉勝ち", BLACK, SpecialKind::Unknown, GameResult::Paused},
                    ResultCase{"まで50手で封じ手", WHITE, SpecialKind::Unknown, GameResult::Paused},
                    ResultCase{"まで50手で", WHITE, std::nullopt, GameResult::Invalid},
                    ResultCase{"91手で後手の勝ち", BLACK, std::nullopt, GameResult::Invalid}));

TEST(KifTerminalWord, WordsAndWinners) {
  EXPECT_EQ(kif_terminal_word("詰み", BLACK), (SpecialMove{std::nullopt, SpecialKind::Resign, GameResult::WhiteWin}));
  // The side to move loses by 切れ負け but wins by 不戦勝 in the next check, so the winner depends on the
  // word as well as on the side.
  EXPECT_EQ(kif_terminal_word("切れ負け", WHITE).result, GameResult::BlackWinByTimeout);
  EXPECT_EQ(kif_terminal_word("不戦勝", WHITE).result, GameResult::WhiteWinByForfeit);
  // An unknown word is kept as the name of the kind, so it is not lost on reading.
  EXPECT_EQ(kif_terminal_word("引き分け", BLACK).kind, SpecialMoveKind::unknown("引き分け"));
}

struct MoveLineCase {
  std::string_view line;
  std::string_view expected;  // USI move and time in ms, or the error message
};

class KifMoveLine : public testing::TestWithParam<MoveLineCase> {};

TEST_P(KifMoveLine, ReadsMoveAndTime) {
  const auto parsed = parse_kif_move_line(GetParam().line, SQ_7F);
  // Puts move, time and error into one string, with "-" for a line that has no readable time.
  const std::string text = parsed ? format_text("{} {}", parsed->move.to_usi(), parsed->time_ms ? std::to_string(*parsed->time_ms) : "-")
                                  : parsed.error().message();
  EXPECT_EQ(text, GetParam().expected);
}

// The parser reads squares and marks without a board, so ７六飛(77) passes although a rook is named.
// 成 promotes only when it directly follows the piece: ２二角成 gives 8h2b+, while a space before 成
// loses the promotion. In ２二成銀 it is part of the piece's name. Dropping a king or a promoted piece
// is refused. The time is the first figure of the column, so 0:03/00:00:09 gives 3000.
INSTANTIATE_TEST_SUITE_P(
    Cases, KifMoveLine,
    testing::Values(MoveLineCase{"1 ７六歩(77) ( 0:01/00:00:01)", "7g7f 1000"},
                    MoveLineCase{"1 ７六歩(77)", "7g7f -"}, MoveLineCase{"1 ７六歩(77) ( x:yy/00:00:01)", "7g7f -"},
                    MoveLineCase{"1 ７六歩(77)（ 1:02/00:01:02）", "7g7f 62000"},
                    MoveLineCase{"1 ７六歩(77)（ 1:02/00:01:02)", "7g7f 62000"},
                    MoveLineCase{"2 同　歩(77)", "7g7f -"}, MoveLineCase{"2 同歩(77)", "7g7f -"},
                    MoveLineCase{"3 ７六飛(77)", "7g7f -"}, MoveLineCase{"4 ５五歩打", "P*5e -"},
                    MoveLineCase{"4 ５五と打", "invalid KIF move: 4 ５五と打"},
                    MoveLineCase{"4 ５五玉打", "invalid KIF move: 4 ５五玉打"},
                    MoveLineCase{"5 ２二角成(88)", "8h2b+ -"}, MoveLineCase{"5 ２二角 成(88)", "8h2b -"},
                    MoveLineCase{"5 ２二角不成(88)", "8h2b -"}, MoveLineCase{"5 ２二成銀(31)", "3a2b -"},
                    MoveLineCase{"6 ７六歩(7７)", "invalid KIF move: 6 ７六歩(7７)"},
                    MoveLineCase{"6 ７六歩(077)", "invalid KIF move: 6 ７六歩(077)"},
                    MoveLineCase{"6 76歩(77)", "invalid KIF move: 76歩(77)"},
                    // Other spellings read as the usual names, in the messages too.
                    MoveLineCase{"7 ５八王(59)", "5i5h -"}, MoveLineCase{"7 ２二竜(28) ( 0:03/00:00:09)", "2h2b 3000"},
                    MoveLineCase{"7 ２二成桂打", "invalid KIF move: 7 ２二成桂打"},
                    MoveLineCase{"7 76王(77)", "invalid KIF move: 76玉(77)"}));

TEST(KifSpecialLine, NeedsSpaceAfterThePly) {
  // The column opens with a full-width parenthesis and closes with an ASCII one, and it still has
  // to be read.
  const auto special = parse_kif_special_line("12 投了 （ 0:05/00:01:00)", BLACK);
  ASSERT_TRUE(special.has_value());
  EXPECT_EQ(special->special.kind.tag, SpecialKind::Resign);
  // 0:05 is the time for this entry; the total of one minute after the slash is not used.
  EXPECT_EQ(special->time_ms, 5000u);
  EXPECT_FALSE(parse_kif_special_line("12投了", BLACK).has_value());
}

TEST(KifText, SquaresTimesAndDigits) {
  EXPECT_EQ(parse_kif_square("同　歩", SQ_7F)->square, SQ_7F);
  // Lengths are in bytes. 同 takes three in UTF-8, and the ideographic space after it is left for
  // the caller; ７六 takes six.
  EXPECT_EQ(parse_kif_square("同　歩", SQ_7F)->length, 3u);
  EXPECT_EQ(parse_kif_square("７六歩", std::nullopt)->length, 6u);
  EXPECT_FALSE(parse_kif_square("76歩", std::nullopt).has_value());
  EXPECT_FALSE(parse_kif_square("0六歩", std::nullopt).has_value());
  // A time of zero counts as none, so it cannot replace a time that was already read.
  EXPECT_EQ(parse_consumed_time_comment("*消費時間 0:00"), std::nullopt);
  EXPECT_EQ(parse_consumed_time_comment("*消費時間 1:05"), 65000u);
  // So many hours come to about 15 trillion milliseconds, which is refused rather than wrapped
  // round to a small time.
  EXPECT_EQ(parse_consumed_time_comment("消費時間 4294967:00:00"), std::nullopt);
  EXPECT_EQ(digits_to_number("変化：12手"), 12u);
  // Text without digits gives 0, so a caller cannot tell it from a written zero.
  EXPECT_EQ(digits_to_number("変化"), 0u);
  // Holds at the largest value instead of wrapping, so a huge number cannot turn into a small one
  // that looks valid.
  EXPECT_EQ(digits_to_number("99999999999999999999"), UINT64_MAX);
}

TEST(KifWriterLines, MoveTextAndColumns) {
  const Position start = test_positions::position_of("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  // Move text is padded to twelve columns, counting a full-width character as two: ７六歩 takes 6 and
  // (77) takes 4, so two spaces follow. ３三銀成(44) fills all twelve, and ５五歩打 needs four spaces.
  EXPECT_EQ(kif_move_text(start, start.move32_from_move(*Move::from_usi("7g7f")), std::nullopt), "７六歩(77)  ");
  // The previous move went to the same square, so 同 and an ideographic space replace ７六 and the
  // width stays the same.
  EXPECT_EQ(kif_move_text(start, start.move32_from_move(*Move::from_usi("7g7f")), SQ_7F), "同　歩(77)  ");
  const Position silver = test_positions::position_of("4k4/9/9/5S3/9/9/9/9/4K4 b P 1");
  EXPECT_EQ(kif_move_text(silver, silver.move32_from_move(*Move::from_usi("4d3c+")), std::nullopt), "３三銀成(44)");
  EXPECT_EQ(kif_move_text(silver, silver.move32_from_move(*Move::from_usi("P*5e")), std::nullopt), "５五歩打    ");
  EXPECT_EQ(kif_move_line(1, "７六歩(77)  ", 0, 0, false), "   1 ７六歩(77)   ( 0:00/00:00:00)");
  // 61000 ms are 1:01, and the total of 3723000 ms is 1 hour, 2 minutes and 3 seconds. The last
  // argument adds the "+".
  EXPECT_EQ(kif_move_line(2, "x", 61000, 3723000, true), "   2 x ( 1:01/01:02:03)+");
  // The time for one move has no hours field, so 6000 seconds show as 100 minutes and the column
  // grows by a character.
  EXPECT_EQ(kif_move_line(3, "x", 6000000, 0, false), "   3 x (100:00/00:00:00)");
}

}  // namespace
}  // namespace tavlon
