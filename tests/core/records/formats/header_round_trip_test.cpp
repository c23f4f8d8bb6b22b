#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/records/formats/text_formats.h"
#include "text/unicode.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

using test_records::TEXT_FORMATS;
using test_records::TextFormat;

// Metadata as entries: a member name (BLACK_PLAYER, ...), TIME, TIME+ and TIME- (time controls
// as specs), MAX_MOVES or IMPASSE names a field; "@key" a custom attribute.
using Entries = std::vector<std::pair<std::string_view, std::string_view>>;

RecordMetadata metadata_of(const Entries& entries) {
  RecordMetadata metadata;
  for (const auto& [name, value] : entries) {
    if (name.starts_with('@')) {
      metadata.set_attribute(std::string(name.substr(1)), std::string(value));
    } else if (name == "TIME") {
      metadata.time_control = TimeControl::from_spec(value);
    } else if (name == "TIME+") {
      metadata.black_time_control = TimeControl::from_spec(value);
    } else if (name == "TIME-") {
      metadata.white_time_control = TimeControl::from_spec(value);
    } else if (name == "MAX_MOVES") {
      metadata.max_moves = static_cast<uint32_t>(std::stoul(std::string(value)));
    } else if (name == "IMPASSE") {
      metadata.impasse_rule = std::string(value);
    } else {
      for (std::size_t k = 0; k < RECORD_METADATA_KEY_NB; ++k) {
        if (member_name(static_cast<RecordMetadataKey>(k)) == name) {
          metadata.set(static_cast<RecordMetadataKey>(k), std::string(value));
        }
      }
    }
  }
  return metadata;
}

// The entries of metadata_of joined by "|", fields first. 手合割, which KIF and KI2 read from the
// start position they write, is left out.
std::string describe(const RecordMetadata& metadata) {
  std::string text;
  const auto add = [&](std::string_view name, std::string_view value) {
    if (!text.empty()) text += '|';
    text += name;
    text += '=';
    text += value;
  };
  for (std::size_t k = 0; k < RECORD_METADATA_KEY_NB; ++k) {
    const auto key = static_cast<RecordMetadataKey>(k);
    if (metadata.get(key)) add(member_name(key), *metadata.get(key));
  }
  if (metadata.time_control) add("TIME", metadata.time_control->to_spec());
  if (metadata.black_time_control) add("TIME+", metadata.black_time_control->to_spec());
  if (metadata.white_time_control) add("TIME-", metadata.white_time_control->to_spec());
  if (metadata.max_moves) add("MAX_MOVES", std::to_string(*metadata.max_moves));
  if (metadata.impasse_rule) add("IMPASSE", *metadata.impasse_rule);
  for (const auto& [key, value] : metadata.attributes) {
    if (key != "手合割") add("@" + key, value);
  }
  return text;
}

struct HeaderCase {
  std::string_view name;
  Entries metadata;
  // What reading the text gives back (described), or after "!" the writer's message less its
  // "invalid {format} line: ".
  std::string_view kif;
  std::string_view csa;
  std::string_view jkf;
  friend void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }
};

class HeaderRoundTrip : public testing::TestWithParam<HeaderCase> {};

// A custom attribute named like a field or another spelling of one, with the field or without,
// comes back where the format holds it, and the text written again is the same.
TEST_P(HeaderRoundTrip, ReadsBackAsWritten) {
  Record record = *Record::create(std::nullopt);
  record.metadata() = metadata_of(GetParam().metadata);
  for (const TextFormat& format : TEXT_FORMATS) {
    SCOPED_TRACE(format.name);
    const std::string_view expected =
        format.name == "CSA" ? GetParam().csa : format.name == "JKF" ? GetParam().jkf : GetParam().kif;
    const auto text = format.write(record);
    if (!text) {
      EXPECT_EQ(text.error(), format_text("invalid {} line: {}", format.name, expected.substr(1)));
      continue;
    }
    const auto again = format.read(*text);
    ASSERT_TRUE(again.has_value()) << again.error() << "\n" << *text;
    EXPECT_EQ(describe(again->metadata()), expected) << *text;
    EXPECT_EQ(format.write(*again), text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderRoundTrip,
    testing::Values(
        // Handicap games name the players 下手 and 上手.
        HeaderCase{"handicap_players", {{"@下手", "A"}, {"@上手", "B"}},
                   "BLACK_PLAYER=A|WHITE_PLAYER=B", "@上手=B|@下手=A", "BLACK_PLAYER=A|WHITE_PLAYER=B"},
        HeaderCase{"handicap_players_beside_the_fields",
                   {{"BLACK_PLAYER", "B"}, {"WHITE_PLAYER", "W"}, {"@下手", "A"}, {"@上手", "C"}},
                   "BLACK_PLAYER=B|WHITE_PLAYER=W", "BLACK_PLAYER=B|WHITE_PLAYER=W|@上手=C|@下手=A",
                   "BLACK_PLAYER=B|WHITE_PLAYER=W"},
        HeaderCase{"short_dates", {{"@開始日", "2024/01/02"}, {"@終了日", "2024/01/03"}},
                   "START_DATE=2024/01/02|END_DATE=2024/01/03", "@終了日=2024/01/03|@開始日=2024/01/02",
                   "START_DATE=2024/01/02|END_DATE=2024/01/03"},
        HeaderCase{"field_words",
                   {{"@先手", "A"}, {"@後手", "B"}, {"@棋戦", "E"}, {"@場所", "S"}, {"@開始日時", "D1"}, {"@終了日時", "D2"},
                    {"@持将棋", "24点法"}},
                   "EVENT=E|SITE=S|BLACK_PLAYER=A|WHITE_PLAYER=B|START_DATE=D1|END_DATE=D2|IMPASSE=24点法",
                   "@先手=A|@場所=S|@後手=B|@持将棋=24点法|@棋戦=E|@終了日時=D2|@開始日時=D1",
                   "EVENT=E|SITE=S|BLACK_PLAYER=A|WHITE_PLAYER=B|START_DATE=D1|END_DATE=D2|IMPASSE=24点法"},
        HeaderCase{"field_words_beside_the_fields",
                   {{"EVENT", "E"}, {"START_DATE", "D"}, {"IMPASSE", "27点法"}, {"@棋戦", "e"}, {"@開始日時", "d"},
                    {"@開始日", "d2"}, {"@持将棋", "24点法"}},
                   "EVENT=E|START_DATE=D|IMPASSE=27点法",
                   "EVENT=E|START_DATE=D|IMPASSE=27点法|@持将棋=24点法|@棋戦=e|@開始日=d2|@開始日時=d",
                   "EVENT=E|START_DATE=D|IMPASSE=27点法"},
        // The spelling later in key order wins, as it does when a text holds both.
        HeaderCase{"word_and_other_spelling", {{"@先手", "A"}, {"@下手", "B"}, {"@開始日", "d"}, {"@開始日時", "dt"}},
                   "BLACK_PLAYER=A|START_DATE=dt", "@下手=B|@先手=A|@開始日=d|@開始日時=dt", "BLACK_PLAYER=A|START_DATE=dt"},
        HeaderCase{"remark_after_the_comment", {{"COMMENT", "c\nd"}, {"@備考", "e"}}, "COMMENT=c\nd\ne",
                   "COMMENT=c\nd|@備考=e", "COMMENT=c\nd\ne"},
        HeaderCase{"remark_without_comment", {{"BLACK_PLAYER", "A"}, {"@備考", "e"}}, "BLACK_PLAYER=A|COMMENT=e",
                   "BLACK_PLAYER=A|@備考=e", "BLACK_PLAYER=A|COMMENT=e"},
        // KIF writes each line of a remark as a comment line; CSA refuses it as a custom line.
        HeaderCase{"remark_on_two_lines", {{"@備考", "e\nf"}}, "COMMENT=e\nf", "!$備考 value holds a line break",
                   "COMMENT=e\nf"},
        // An empty remark adds nothing to a KIF comment; JKF holds it.
        HeaderCase{"empty_remark", {{"@備考", ""}}, "", "@備考=", "COMMENT="},
        HeaderCase{"empty_comment", {{"COMMENT", ""}}, "", "", "COMMENT="},
        HeaderCase{"time_words",
                   {{"@持ち時間", "1時間30分"}, {"@先手持ち時間", "60+0+5"}, {"@後手持ち時間", "0+30+0"}, {"@最大手数", "+256"}},
                   "TIME=5400+0+0|TIME+=60+0+5|TIME-=0+30+0|MAX_MOVES=256|@最大手数=+256",
                   "TIME+=60+0+5|TIME-=0+30+0|MAX_MOVES=256|@MAX_MOVES=+256|@TIME_LIMIT=1時間30分",
                   "TIME=5400+0+0|TIME+=60+0+5|TIME-=0+30+0|MAX_MOVES=256|@最大手数=+256"},
        // A value its field does not read is written under the format's key for the field; of
        // several texts for one field, the one under the format's own key.
        HeaderCase{"values_that_do_not_parse",
                   {{"@持ち時間", "x"}, {"@先手持ち時間", "1+2"}, {"@最大手数", "-1"}, {"@TIME_LIMIT", "x"}, {"@TIME+", "y"},
                    {"@MAX_MOVES", "4294967296"}},
                   "@先手持ち時間=1+2|@持ち時間=x|@最大手数=-1", "@MAX_MOVES=4294967296|@TIME+=y|@TIME_LIMIT=x",
                   "@先手持ち時間=1+2|@持ち時間=x|@最大手数=-1"},
        // Texts that no longer read as their fields' values are left out.
        HeaderCase{"time_words_beside_the_fields",
                   {{"TIME", "600+30+0"}, {"MAX_MOVES", "10"}, {"@持ち時間", "5分"}, {"@TIME_LIMIT", "00:05+0"},
                    {"@最大手数", "20"}, {"@MAX_MOVES", "30"}},
                   "TIME=600+30+0|MAX_MOVES=10", "TIME=600+30+0|MAX_MOVES=10", "TIME=600+30+0|MAX_MOVES=10"},
        HeaderCase{"csa_keys",
                   {{"@EVENT", "e"}, {"@SITE", "s"}, {"@START_TIME", "t1"}, {"@END_TIME", "t2"}, {"@JISHOGI", "27"},
                    {"@TIME", "600+10+0"}, {"@TIME-", "60+0+5"}, {"@MAX_MOVES", "12"}},
                   "TIME=600+10+0|TIME-=60+0+5|MAX_MOVES=12|@END_TIME=t2|@EVENT=e|@JISHOGI=27|@SITE=s|@START_TIME=t1|"
                   "@持ち時間=600+10+0",
                   "EVENT=e|SITE=s|START_DATE=t1|END_DATE=t2|TIME=600+10+0|TIME-=60+0+5|MAX_MOVES=12|IMPASSE=27|"
                   "@TIME=600+10+0",
                   "TIME=600+10+0|TIME-=60+0+5|MAX_MOVES=12|@END_TIME=t2|@EVENT=e|@JISHOGI=27|@SITE=s|@START_TIME=t1|"
                   "@持ち時間=600+10+0"},
        // $N+ is no line the reader interprets: it stays a custom line beside N+.
        HeaderCase{"csa_keys_beside_the_fields",
                   {{"EVENT", "E"}, {"BLACK_PLAYER", "B"}, {"@EVENT", "e"}, {"@N+", "n"}, {"@N-", "m"}},
                   "EVENT=E|BLACK_PLAYER=B|@EVENT=e|@N+=n|@N-=m", "EVENT=E|BLACK_PLAYER=B|@N+=n|@N-=m",
                   "EVENT=E|BLACK_PLAYER=B|@EVENT=e|@N+=n|@N-=m"},
        // A custom NOTE is written as the text after $NOTE: is.
        HeaderCase{"note_after_the_comment", {{"COMMENT", "c"}, {"@NOTE", "a\\nb"}}, "COMMENT=c|@NOTE=a\\nb",
                   "COMMENT=c\na\nb", "COMMENT=c|@NOTE=a\\nb"},
        HeaderCase{"csa_field_value_with_a_line_break", {{"@EVENT", "a\nb"}},
                   "!header value EVENT holds a line break", "!$EVENT value holds a line break", "@EVENT=a\nb"},
        HeaderCase{"kif_field_value_with_a_line_break", {{"@下手", "a\nb"}},
                   "!header value BLACK_PLAYER holds a line break", "!$下手 value holds a line break",
                   "BLACK_PLAYER=a\nb"},
        // KIF and CSA trim every value and key; JKF holds them as they are.
        HeaderCase{"white_space_around_values_and_keys",
                   {{"BLACK_PLAYER", " A "}, {"COMMENT", " c \n d"}, {"IMPASSE", "\t24 "}, {"@ 戦型 ", " 矢倉 "}, {"@ 下手", "x"}},
                   "BLACK_PLAYER=A|COMMENT=c\nd|IMPASSE=24|@戦型=矢倉", "BLACK_PLAYER=A|COMMENT=c \n d|IMPASSE=24|@下手=x|@戦型=矢倉",
                   "BLACK_PLAYER= A |COMMENT= c \n d|IMPASSE=\t24 |@ 下手=x|@ 戦型 = 矢倉 "},
        // Keys that read as one once trimmed are written once, with the value a text holding
        // both lines would give.
        HeaderCase{"keys_alike_once_trimmed", {{"@a", "1"}, {"@a ", "2"}, {"@ b", "3"}}, "@a=2|@b=3", "@a=2|@b=3",
                   "@ b=3|@a=1|@a =2"},
        HeaderCase{"move_count_key", {{"@手数", "3"}, {"@", "empty key"}}, "@=empty key|@手数=3", "@=empty key|@手数=3",
                   "@=empty key|@手数=3"}),
    [](const testing::TestParamInfo<HeaderCase>& param) { return std::string(param.param.name); });

// Keys drawn from every format's header vocabulary, beside ordinary ones and keys with spaces.
constexpr std::array<std::string_view, 44> RANDOM_KEYS{
    "先手", "後手", "下手", "上手", "棋戦", "場所", "開始日時", "開始日", "終了日時", "終了日", "備考", "持将棋", "持ち時間",
    "最大手数", "先手持ち時間", "後手持ち時間", "手合割", "手数", "N+", "N-", "EVENT", "SITE", "START_TIME", "END_TIME", "NOTE",
    "TIME", "TIME_LIMIT", "TIME+", "TIME-", "MAX_MOVES", "JISHOGI", "戦型", "OPENING", "", " 先手", "EVENT ", "　備考",
    "a b", "*注", "手数x", "1手", "a:b", "先手の持駒", "TIME_LIMIT\t",
};

constexpr std::array<std::string_view, 22> RANDOM_VALUES{
    "", "A", " A ", "羽生　善治", "10分", "1時間30分秒読み30秒", "600+10+0", "00:10+30", "0分", "256", "+12", "-1",
    "4294967296", "x", "a\\nb", "\\", "24点法", "2024/01/02 10:00:00", "　", "a\nb", "a\rb", "先手：B",
};

// The keys each reader reads into fields (KIF, KI2 and JKF share theirs).
const std::set<std::string_view> JAPANESE_WORDS{"先手", "後手", "下手", "上手", "棋戦", "場所", "開始日時", "開始日",
                                                 "終了日時", "終了日", "備考", "持将棋", "持ち時間", "最大手数",
                                                 "先手持ち時間", "後手持ち時間"};
const std::set<std::string_view> CSA_WORDS{"EVENT", "SITE",  "START_TIME", "END_TIME",  "NOTE",   "TIME",
                                           "TIME_LIMIT", "TIME+", "TIME-",      "MAX_MOVES", "JISHOGI"};
// The keys of the time controls and the maximum number of moves in any format: a text under one
// is written by its field, under the writing format's key.
const std::set<std::string_view> PARSED_FIELD_KEYS{"持ち時間", "先手持ち時間", "後手持ち時間", "最大手数", "TIME",
                                                    "TIME_LIMIT", "TIME+", "TIME-", "MAX_MOVES"};

RecordMetadata random_metadata(std::mt19937_64& rng) {
  const auto value = [&] { return std::string(RANDOM_VALUES[rng() % RANDOM_VALUES.size()]); };
  RecordMetadata metadata;
  for (std::size_t k = 0; k < RECORD_METADATA_KEY_NB; ++k) {
    if (rng() % 3 == 0) metadata.set(static_cast<RecordMetadataKey>(k), value());
  }
  if (rng() % 3 == 0) metadata.time_control = TimeControl{600, 30, 0};
  if (rng() % 3 == 0) metadata.black_time_control = TimeControl{90, 0, 5};
  if (rng() % 3 == 0) metadata.white_time_control = TimeControl{0, 10, 0};
  if (rng() % 3 == 0) metadata.max_moves = 256;
  if (rng() % 3 == 0) metadata.impasse_rule = value();
  for (int n = static_cast<int>(rng() % 6); n > 0; --n) {
    metadata.set_attribute(std::string(RANDOM_KEYS[rng() % RANDOM_KEYS.size()]), value());
  }
  return metadata;
}

// Whatever the keys and values, a text a writer writes reads back, and writing it again gives
// the same text; the standard values and custom attributes the format holds come back.
TEST(RandomHeaderRoundTrip, MetadataIsAFixedPointOfEveryWriter) {
  std::mt19937_64 rng(3034);
  std::array<int, TEXT_FORMATS.size()> written{};
  for (int game = 0; game < 3000; ++game) {
    Record record = *Record::create(std::nullopt);
    record.metadata() = random_metadata(rng);
    const RecordMetadata& metadata = record.metadata();
    for (std::size_t f = 0; f < TEXT_FORMATS.size(); ++f) {
      const TextFormat& format = TEXT_FORMATS[f];
      const auto text = format.write(record);
      if (!text) continue;
      ++written[f];
      SCOPED_TRACE(testing::Message() << format.name << "\n" << *text);
      const auto again = format.read(*text);
      ASSERT_TRUE(again.has_value()) << again.error();
      ASSERT_EQ(format.write(*again), text);

      const bool jkf = format.name == "JKF";
      const bool csa = format.name == "CSA";
      // KIF, KI2 and CSA trim what they read.
      const auto as_read = [&](std::string_view value) {
        return std::string(jkf ? value : trim_unicode_white_space(value));
      };
      const RecordMetadata& read = again->metadata();
      for (const RecordMetadataKey key : {RecordMetadataKey::Event, RecordMetadataKey::Site, RecordMetadataKey::BlackPlayer,
                                          RecordMetadataKey::WhitePlayer, RecordMetadataKey::StartDate,
                                          RecordMetadataKey::EndDate}) {
        if (metadata.get(key)) {
          EXPECT_EQ(read.get(key), as_read(*metadata.get(key))) << member_name(key);
        }
      }
      const auto kept = [](const auto& before, const auto& after) {
        if (before) {
          EXPECT_EQ(after, before);
        }
      };
      kept(metadata.time_control, read.time_control);
      kept(metadata.black_time_control, read.black_time_control);
      kept(metadata.white_time_control, read.white_time_control);
      kept(metadata.max_moves, read.max_moves);
      if (metadata.impasse_rule) {
        EXPECT_EQ(read.impasse_rule, as_read(*metadata.impasse_rule));
      }
      for (const auto& [key, value] : metadata.attributes) {
        // KIF and KI2 write 手合割 from the start position; a key that reads as another once
        // trimmed gives that key's value.
        const bool field_word = (csa ? CSA_WORDS.contains(key) : JAPANESE_WORDS.contains(key) || (!jkf && key == "手合割")) ||
                                PARSED_FIELD_KEYS.contains(as_read(key));
        const bool trimmed_alike = std::ranges::count_if(metadata.attributes, [&](const auto& other) {
                                     return as_read(other.first) == as_read(key);
                                   }) > 1;
        if (field_word || (!jkf && (as_read(key) != key || trimmed_alike))) continue;
        EXPECT_EQ(read.attributes.at(key), as_read(value)) << key;
      }
    }
  }
  // Most records are written by every format.
  for (const int count : written) EXPECT_GT(count, 800);
}

}  // namespace
}  // namespace tavlon
