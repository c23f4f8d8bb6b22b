/*
 * Pins the time-control readers and writers with tables of texts and expected results. The
 * parameterised suites hand each row to one reader, where an empty optional stands for a text that
 * must be refused, and the plain tests cover shorter checks. The Japanese writer is checked in
 * both directions, so a change to its wording has to go into the reader as well. Bases, byoyomi
 * and increments are in seconds, while elapsed times are in milliseconds.
 */
#include "records/time_control.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavlon {
namespace {

struct TextCase {
  std::string text;
  std::optional<TimeControl> expected;
  // GoogleTest finds this by argument-dependent lookup and names a failing row by its text instead
  // of dumping the object's bytes.
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.text; }
};

using TC = TimeControl;
constexpr std::nullopt_t NOTHING = std::nullopt;

class SpecTexts : public testing::TestWithParam<TextCase> {};
// Optionals compare as a whole, so two empty ones are equal and one assertion serves both read and
// refused rows.
TEST_P(SpecTexts, ReadThreePieces) { EXPECT_EQ(TimeControl::from_spec(GetParam().text), GetParam().expected); }
// A number may be written as a float if its value is whole: 6e1 gives 60, while 60.5 is refused.
// The plus separates pieces, so +60+0+0 has four of them, the first empty, and is refused. The
// value 4294967295 is the largest that fits in 32 bits, and one more is refused in either
// notation.
INSTANTIATE_TEST_SUITE_P(
    Examples, SpecTexts,
    testing::Values(TextCase{"600+30+0", TC{600, 30, 0}}, TextCase{" 600 + 30 +\u30000 ", TC{600, 30, 0}},
                    TextCase{"0+0+0", TC{0, 0, 0}}, TextCase{"60.0+6e1+1e3", TC{60, 60, 1000}},
                    TextCase{"-0+0+0", TC{0, 0, 0}}, TextCase{"+60+0+0", NOTHING}, TextCase{"", NOTHING},
                    TextCase{"600+30", NOTHING}, TextCase{"600+30+0+0", NOTHING}, TextCase{"600++0", NOTHING},
                    TextCase{"600+30+", NOTHING}, TextCase{"60.5+0+0", NOTHING}, TextCase{"-1+0+0", NOTHING},
                    TextCase{"4294967295+0+0", TC{4294967295, 0, 0}}, TextCase{"4294967296+0+0", NOTHING},
                    TextCase{"4294967296.0+0+0", NOTHING}, TextCase{"nan+0+0", NOTHING},
                    TextCase{"inf+0+0", NOTHING}, TextCase{"1e400+0+0", NOTHING}));

TEST(TimeSeconds, ReadsPlainAndIntegralFloatTexts) {
  // Outside a spec a single leading plus is a sign, not a separator, so +60 reads here although
  // +60+0+0 does not read as a spec.
  EXPECT_EQ(parse_time_seconds("+60"), 60u);
  EXPECT_EQ(parse_time_seconds(" 60\u3000"), 60u);
  EXPECT_EQ(parse_time_seconds("6e1"), 60u);
  EXPECT_EQ(parse_time_seconds("+6e1"), 60u);
  EXPECT_EQ(parse_time_seconds("-0"), 0u);
  // Only one sign is taken: the minus after the plus makes the text unreadable.
  EXPECT_EQ(parse_time_seconds("+-1"), std::nullopt);
  EXPECT_EQ(parse_time_seconds("1,000"), std::nullopt);
  EXPECT_EQ(parse_time_seconds("  "), std::nullopt);
}

class CsaTimeLimits : public testing::TestWithParam<TextCase> {};
TEST_P(CsaTimeLimits, ReadSpecOrClock) { EXPECT_EQ(parse_csa_time_limit(GetParam().text), GetParam().expected); }
// The clock is hours and minutes, so 01:30 gives 1 * 3600 + 30 * 60 = 5400, and the number after
// the plus is the byoyomi. At the edge, 1193046:28 gives 4294965600 + 1680 = 4294967280, which
// still fits, while 1193047:00 would be 4294969200.
INSTANTIATE_TEST_SUITE_P(
    Examples, CsaTimeLimits,
    testing::Values(TextCase{"01:30+10", TC{5400, 10, 0}}, TextCase{"00:10+30", TC{600, 30, 0}},
                    TextCase{"600+30+0", TC{600, 30, 0}}, TextCase{"00:00+00", TC{0, 0, 0}},
                    TextCase{"1:30", NOTHING}, TextCase{"130+10", NOTHING},
                    // Clocks past 32 bits of seconds are unreadable, not wrapped.
                    TextCase{"1193046:28+0", TC{4294967280, 0, 0}}, TextCase{"1193047:00+0", NOTHING},
                    TextCase{"0:4294967295+0", NOTHING}));

TEST(NumberBeforeUnit, FindsTheDigitsBeforeTheFirstUnit) {
  EXPECT_EQ(number_before_unit("1時間30分", "分"), 30u);
  EXPECT_EQ(number_before_unit("1時間30分", "時間"), 1u);
  EXPECT_EQ(number_before_unit("持ち時間10分", "分"), 10u);
  // The first unit decides even when no digits stand before it. Here that is the 秒 opening 秒読み,
  // and the later 30秒 is not tried.
  EXPECT_EQ(number_before_unit("秒読み30秒", "秒"), std::nullopt);
  // Full-width digits do not count as digits.
  EXPECT_EQ(number_before_unit("１０分", "分"), std::nullopt);
  EXPECT_EQ(number_before_unit("99999999999分", "分"), std::nullopt);
}

class JapaneseTimeLimits : public testing::TestWithParam<TextCase> {};
TEST_P(JapaneseTimeLimits, ReadClockByoyomiAndIncrement) {
  EXPECT_EQ(parse_japanese_time_limit(GetParam().text), GetParam().expected);
}
// Hours and minutes add up to the base, as in 1 * 3600 + 30 * 60 = 5400. The largest base is
// 1193046 * 3600 + 28 * 60 + 15 = 4294967295, and one second more gives nothing. An oversized
// number after a plus is different: it is left out and the ten minutes before it stand. A zero
// written in words gives nothing, but 0+0+0 reads as a zero control.
INSTANTIATE_TEST_SUITE_P(
    Examples, JapaneseTimeLimits,
    testing::Values(TextCase{"1時間30分", TC{5400, 0, 0}}, TextCase{"10分+30秒", TC{600, 30, 0}},
                    TextCase{"10分 + 30 秒", TC{600, 30, 0}}, TextCase{"30秒", TC{0, 30, 0}},
                    TextCase{"0分", NOTHING}, TextCase{"", NOTHING}, TextCase{"なし", NOTHING},
                    // The header writers' own forms read back.
                    TextCase{"1時間30分秒読み60秒", TC{5400, 60, 0}}, TextCase{"10分+30秒加算5秒", TC{600, 30, 5}},
                    TextCase{"10分加算5秒", TC{600, 0, 5}}, TextCase{"秒読み30秒", TC{0, 30, 0}},
                    TextCase{"加算10秒", TC{0, 0, 10}}, TextCase{"1時間0分", TC{3600, 0, 0}},
                    TextCase{"2時間秒読み30秒加算10秒", TC{7200, 30, 10}},
                    // Seconds straight after the minutes belong to the base; after a "+" or a
                    // space, or with no minutes before them, they are a byoyomi.
                    TextCase{"0分30秒", TC{30, 0, 0}}, TextCase{"1分30秒", TC{90, 0, 0}},
                    TextCase{"1時間0分30秒", TC{3630, 0, 0}}, TextCase{"0分30秒加算5秒", TC{30, 0, 5}},
                    TextCase{"59分59秒秒読み10秒", TC{3599, 10, 0}}, TextCase{"1分30秒+10秒", TC{90, 10, 0}},
                    TextCase{"10分 30秒", TC{600, 30, 0}}, TextCase{"2時間30秒", TC{7200, 30, 0}},
                    TextCase{"0分0秒", NOTHING},
                    // The three-number form when no word reads.
                    TextCase{"600+10+0", TC{600, 10, 0}}, TextCase{"0+0+0", TC{0, 0, 0}}, TextCase{"0+0", NOTHING},
                    // Numbers past 32 bits give nothing rather than a wrapped value.
                    TextCase{"1193047時間", NOTHING}, TextCase{"71582789分", NOTHING},
                    TextCase{"10分秒読み4294967296秒", NOTHING}, TextCase{"10分+4294967296秒", TC{600, 0, 0}},
                    TextCase{"10分4294967296秒", NOTHING}, TextCase{"1193046時間28分15秒", TC{4294967295, 0, 0}},
                    TextCase{"1193046時間28分16秒", NOTHING}));

struct ElapsedCase {
  std::string text;
  std::optional<uint32_t> milliseconds;
  friend void PrintTo(const ElapsedCase& c, std::ostream* os) { *os << c.text; }
};

class ElapsedTimes : public testing::TestWithParam<ElapsedCase> {};
TEST_P(ElapsedTimes, WeighPiecesFromTheEnd) { EXPECT_EQ(parse_elapsed_time(GetParam().text), GetParam().milliseconds); }
// Pieces weigh 1, 60, 3600 and so on from the last one back, and unreadable pieces are skipped
// without using up a weight: 1:x:30 is 1 * 60 + 30 = 90 seconds. The limit applies to
// milliseconds, so 4294967 seconds fit and 4294968 do not; 71582:47 is 71582 * 60 + 47 = 4294967.
// Leading zero pieces add nothing, however large their weight would be.
INSTANTIATE_TEST_SUITE_P(
    Examples, ElapsedTimes,
    testing::Values(ElapsedCase{"0:05", 5000}, ElapsedCase{"1:02:03", 3723000}, ElapsedCase{"12", 12000},
                    ElapsedCase{"1：30", 90000}, ElapsedCase{"1:x:30", 90000}, ElapsedCase{"1:05:", 65000},
                    ElapsedCase{"1：2:3", 3723000}, ElapsedCase{"1\u30002 3", 3723000}, ElapsedCase{"", std::nullopt},
                    ElapsedCase{":::", std::nullopt}, ElapsedCase{"+5", 5000},
                    // Totals whose milliseconds do not fit in 32 bits give nothing.
                    ElapsedCase{"4294967", 4294967000}, ElapsedCase{"4294968", std::nullopt},
                    ElapsedCase{"1:0:0:0:0:0:0", std::nullopt}, ElapsedCase{"0:0:0:0:0:0:0:0:0:0:7", 7000},
                    ElapsedCase{"4294967296", std::nullopt},
                    // Separators are whole characters; broken bytes next to them are part of a piece.
                    ElapsedCase{"1\xe3\x80\x80\x80" "5", 1000}, ElapsedCase{"2\xef\xbc\x9a\xef\xbc\x9a" "3", 123000},
                    ElapsedCase{"\xe3\x80\x80" "4", 4000}, ElapsedCase{"7 ", 7000}, ElapsedCase{"3\xe3\xef\xbc\x9a" "2", 2000}, ElapsedCase{"1\xef\xbc 5", 5000},
                    // Whole seconds and minutes with seconds of up to nine digits each are read
                    // without the search; longer numbers, signs and missing parts take it.
                    ElapsedCase{"00:01", 1000}, ElapsedCase{"0012", 12000}, ElapsedCase{"1:60", 120000},
                    ElapsedCase{"000000000:000000001", 1000}, ElapsedCase{"71582:47", 4294967000},
                    ElapsedCase{"71582:48", std::nullopt}, ElapsedCase{"999999999", std::nullopt},
                    ElapsedCase{"123456789:0", std::nullopt}, ElapsedCase{"0:0000000007", 7000},
                    ElapsedCase{"0:4294967", 4294967000}, ElapsedCase{"1234567890:00", std::nullopt},
                    ElapsedCase{"5:", 5000}, ElapsedCase{":5", 5000}, ElapsedCase{"1:2:", 62000},
                    ElapsedCase{"+1:05", 65000}, ElapsedCase{"1:+05", 65000}));

// The extra parentheses keep the commas inside the braces from being taken as separate macro
// arguments.
TEST(TimeControlSpec, PrintsThreeNumbers) { EXPECT_EQ((TC{600, 30, 5}).to_spec(), "600+30+5"); }

struct WrittenControl {
  TimeControl control;
  std::string text;
  friend void PrintTo(const WrittenControl& c, std::ostream* os) { *os << c.text; }
};

class JapaneseTimeTexts : public testing::TestWithParam<WrittenControl> {};
// The writer's text must match exactly and then read back to the same control. Zero is written as
// 0+0+0 because 0分 alone reads as nothing.
TEST_P(JapaneseTimeTexts, ReadBackAsWritten) {
  EXPECT_EQ(japanese_time_limit_text(GetParam().control), GetParam().text);
  EXPECT_EQ(parse_japanese_time_limit(GetParam().text), GetParam().control);
}
// Whole minutes as ever; seconds of the base after the minutes, with 0分 before them when
// there are none, since a bare "30秒" reads as a byoyomi.
INSTANTIATE_TEST_SUITE_P(
    Controls, JapaneseTimeTexts,
    testing::Values(WrittenControl{{5400, 30, 0}, "1時間30分秒読み30秒"}, WrittenControl{{600, 0, 5}, "10分加算5秒"},
                    WrittenControl{{30, 0, 5}, "0分30秒加算5秒"}, WrittenControl{{90, 30, 0}, "1分30秒秒読み30秒"},
                    WrittenControl{{45, 0, 0}, "0分45秒"}, WrittenControl{{0, 0, 0}, "0+0+0"},
                    WrittenControl{{3599, 0, 0}, "59分59秒"}, WrittenControl{{3600, 0, 0}, "1時間0分"},
                    WrittenControl{{3630, 0, 0}, "1時間0分30秒"}, WrittenControl{{3661, 10, 0}, "1時間1分1秒秒読み10秒"},
                    WrittenControl{{0, 30, 0}, "秒読み30秒"}, WrittenControl{{0, 0, 10}, "加算10秒"},
                    WrittenControl{{4294967295, 4294967295, 4294967295},
                                   "1193046時間28分15秒秒読み4294967295秒加算4294967295秒"},
                    WrittenControl{{4294967280, 0, 0}, "1193046時間28分"}));

}  // namespace
}  // namespace tavlon
