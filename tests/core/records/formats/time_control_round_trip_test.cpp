/*
 * Checks time controls against the table of text formats in both directions. One suite writes a
 * control, reads it back and writes it again, demanding the same control and the same text. The
 * other starts from header text, wraps one value for each format that carries it and expects one
 * reading from all of them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "core/records/formats/text_formats.h"

namespace tavlon {
namespace {

using test_records::TEXT_FORMATS;
using test_records::TextFormat;

class TimeControlRoundTrip : public testing::TestWithParam<TimeControl> {};

// Every control comes back from every format, and writing what was read gives the same text.
TEST_P(TimeControlRoundTrip, ComesBackFromEveryFormat) {
  Record record = *Record::create(std::nullopt);
  record.metadata().time_control = GetParam();
  for (const TextFormat& format : TEXT_FORMATS) {
    SCOPED_TRACE(format.name);
    const auto text = format.write(record);
    // A fatal check leaves the test, so a format that fails here also keeps the later ones from
    // running for this control.
    ASSERT_TRUE(text.has_value()) << text.error();
    const auto again = format.read(*text);
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_EQ(again->metadata().time_control, GetParam()) << *text;
    // Compares two expected values, so a second write that fails counts as a mismatch too.
    EXPECT_EQ(format.write(*again), text);
  }
}

constexpr uint32_t LARGEST = 4294967295;
// The first field counts seconds: 3661 is 1 h 1 min 1 s, just past the hour. LARGEST - 15 is
// 4294967280, exactly 71582788 minutes, the greatest whole-minute total that fits in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Controls, TimeControlRoundTrip,
    testing::Values(TimeControl{30, 0, 5}, TimeControl{90, 30, 0}, TimeControl{45, 0, 0}, TimeControl{0, 0, 0},
                    TimeControl{3599, 0, 0}, TimeControl{3600, 0, 0}, TimeControl{3661, 10, 0}, TimeControl{0, 30, 0},
                    TimeControl{0, 0, 10}, TimeControl{600, 30, 0}, TimeControl{5400, 60, 5},
                    TimeControl{LARGEST, LARGEST, LARGEST}, TimeControl{LARGEST, 0, 0},
                    TimeControl{LARGEST - 15, LARGEST, 0}, TimeControl{0, LARGEST, 0}, TimeControl{0, 0, LARGEST}));

struct HeaderReading {
  std::string value;
  // Empty when the header reads without error but leaves the record with no control.
  std::optional<TimeControl> control;
  friend void PrintTo(const HeaderReading& c, std::ostream* os) { *os << c.value; }
};

// The text of a 持ち時間 value in each format that writes it in Japanese: KIF, KI2 and JKF.
struct JapaneseHeader {
  // Must equal a name in TEXT_FORMATS, because the test dereferences the result of the lookup.
  std::string_view format;
  std::string_view before;
  std::string_view after;
};
// The value lands between JSON quotes unchanged in the JKF text, so test values must need no
// escaping.
constexpr std::array<JapaneseHeader, 3> JAPANESE_HEADERS{{
    {"KIF", "持ち時間：", "\n手数----指手---------消費時間--\n"},
    {"KI2", "持ち時間：", "\n"},
    {"JKF", R"({"header":{"持ち時間":")", R"("},"moves":[{}]})"},
}};

class JapaneseTimeHeader : public testing::TestWithParam<HeaderReading> {};

// Texts other programs write keep their reading in every format.
TEST_P(JapaneseTimeHeader, ReadsTheSameInEveryFormat) {
  for (const auto& [name, before, after] : JAPANESE_HEADERS) {
    const TextFormat& format = *std::ranges::find(TEXT_FORMATS, name, &TextFormat::name);
    const std::string text = std::string(before) + GetParam().value + std::string(after);
    const auto record = format.read(text);
    ASSERT_TRUE(record.has_value()) << name << ": " << record.error();
    EXPECT_EQ(record->metadata().time_control, GetParam().control) << name;
  }
}

// 30秒 alone fills the second field, but after 0分 the same 30 seconds land in the first. A lone 0分
// gives no control, while 0+0+0 gives one made of zeros.
INSTANTIATE_TEST_SUITE_P(
    Texts, JapaneseTimeHeader,
    testing::Values(HeaderReading{"10分+30秒", TimeControl{600, 30, 0}}, HeaderReading{"30秒", TimeControl{0, 30, 0}},
                    HeaderReading{"1時間30分", TimeControl{5400, 0, 0}},
                    HeaderReading{"1時間30分秒読み60秒", TimeControl{5400, 60, 0}},
                    HeaderReading{"600+10+0", TimeControl{600, 10, 0}}, HeaderReading{"0分", std::nullopt},
                    HeaderReading{"0分30秒", TimeControl{30, 0, 0}}, HeaderReading{"0+0+0", TimeControl{0, 0, 0}}));

}  // namespace
}  // namespace tavlon
