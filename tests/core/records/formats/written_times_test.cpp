/*
 * Checks the elapsed times and running totals written to KIF and JKF. Each case gives millisecond
 * times for four moves and a resignation, a record is built from them, and the time parts are cut
 * out of both texts and compared with the lists expected. Each text is then read and written once
 * more and must come out unchanged. Totals run per side, so the first, third and terminal entries
 * add up for Black and the other two for White.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/formats/jkf/jkf_record.h"
#include "records/formats/kif/kif_reader.h"
#include "records/formats/kif/kif_writer.h"
#include "records/record.h"

namespace tavlon {
namespace {

constexpr std::array<const char*, 4> MOVES{"7g7f", "3c3d", "2g2f", "8c8d"};

struct TimesCase {
  const char* name;
  // An absent time is not stored in the node at all, but it is written as zero and adds nothing to
  // the total.
  std::array<std::optional<uint64_t>, 4> move_ms;
  std::optional<uint64_t> terminal_ms;
  // The time columns of the KIF move and terminal lines, and the JKF time objects, in order.
  std::vector<std::string> kif;
  // The hours key appears only once there are hours, so 59:59 has none while a total of 1:01:00
  // has "h":1.
  std::vector<std::string> jkf;
};

NodeAnnotation timed(std::optional<uint64_t> ms) {
  NodeAnnotation annotation;
  if (ms) annotation.time = ElapsedTime::from_milliseconds(*ms);
  return annotation;
}

Record timed_record(const TimesCase& times) {
  Record record = *Record::create(std::nullopt);
  RecordNodeId tip = ROOT_RECORD_NODE;
  for (std::size_t i = 0; i < MOVES.size(); ++i) {
    // Each node is added under the one before, so the tip must advance for the moves to form one
    // line and the terminal to end it.
    tip = *record.add_child(tip, *Move::from_usi(MOVES[i]), timed(times.move_ms[i]));
  }
  EXPECT_TRUE(record.add_child(tip, SpecialMove{std::nullopt, SpecialKind::Resign, GameResult::WhiteWin},
                               timed(times.terminal_ms))
                  .has_value());
  return record;
}

// The time column of every KIF line that has one: the parenthesis at the line's end.
std::vector<std::string> kif_times(const std::string& text) {
  std::vector<std::string> found;
  for (std::size_t at = 0, end = text.find('\n'); end != std::string::npos; at = end + 1, end = text.find('\n', at)) {
    const std::string_view line(text.data() + at, end - at);
    if (!line.ends_with(')')) continue;
    // The search runs from the end because a KIF move line can have an earlier parenthesis around
    // the origin square. The length takes off both parentheses.
    const std::size_t open = line.rfind('(');
    found.emplace_back(line.substr(open + 1, line.size() - open - 2));
  }
  return found;
}

// The value of every JKF time object's "now" and what follows it.
std::vector<std::string> jkf_times(const std::string& text) {
  static constexpr std::string_view KEY = R"("time":{"now":)";
  std::vector<std::string> found;
  for (std::size_t at = text.find(KEY); at != std::string::npos; at = text.find(KEY, at + 1)) {
    const std::size_t from = at + KEY.size();
    // The first "}}" closes the total and then the time object; the + 1 keeps only the brace that
    // belongs to the total.
    found.push_back(text.substr(from, text.find("}}", from) + 1 - from));
  }
  return found;
}

// Times are cut to whole seconds before adding: 1500 ms twice gives 1 + 1 = 2, not 3. White's 61 s
// and 3599 s make 3660 s, written 01:01:00. A time past 32 bits is held at 4294967295 ms, which is
// 4294967 s or 71582:47, and a total already there stays there when another second is added.
const TimesCase TIMES_CASES[] = {
    {"WholeSeconds", {1000, 2000, 3000, 4000}, 5000,
     {" 0:01/00:00:01", " 0:02/00:00:02", " 0:03/00:00:04", " 0:04/00:00:06", " 0:05/00:00:09"},
     {R"({"m":0,"s":1},"total":{"m":0,"s":1})", R"({"m":0,"s":2},"total":{"m":0,"s":2})",
      R"({"m":0,"s":3},"total":{"m":0,"s":4})", R"({"m":0,"s":4},"total":{"m":0,"s":6})",
      R"({"m":0,"s":5},"total":{"m":0,"s":9})"}},
    {"SubSecondTimesAddAsWritten", {1500, 1500, 1500, 1999}, 999,
     {" 0:01/00:00:01", " 0:01/00:00:01", " 0:01/00:00:02", " 0:01/00:00:02", " 0:00/00:00:02"},
     {R"({"m":0,"s":1},"total":{"m":0,"s":1})", R"({"m":0,"s":1},"total":{"m":0,"s":1})",
      R"({"m":0,"s":1},"total":{"m":0,"s":2})", R"({"m":0,"s":1},"total":{"m":0,"s":2})",
      R"({"m":0,"s":0},"total":{"m":0,"s":2})"}},
    {"MissingTimesCountNothing", {std::nullopt, 61500, std::nullopt, 3599999}, std::nullopt,
     {" 0:00/00:00:00", " 1:01/00:01:01", " 0:00/00:00:00", "59:59/01:01:00", " 0:00/00:00:00"},
     {R"({"m":0,"s":0},"total":{"m":0,"s":0})", R"({"m":1,"s":1},"total":{"m":1,"s":1})",
      R"({"m":0,"s":0},"total":{"m":0,"s":0})", R"({"m":59,"s":59},"total":{"h":1,"m":1,"s":0})"}},
    {"TimesPast32BitMillisecondsSaturate", {uint64_t{1} << 32, 1000, 1000, 1000}, uint64_t{1} << 40,
     {"71582:47/1193:02:47", " 0:01/00:00:01", " 0:01/1193:02:47", " 0:01/00:00:02", "71582:47/1193:02:47"},
     {R"({"h":1193,"m":2,"s":47},"total":{"h":1193,"m":2,"s":47})", R"({"m":0,"s":1},"total":{"m":0,"s":1})",
      R"({"m":0,"s":1},"total":{"h":1193,"m":2,"s":47})", R"({"m":0,"s":1},"total":{"m":0,"s":2})",
      R"({"h":1193,"m":2,"s":47},"total":{"h":1193,"m":2,"s":47})"}},
};

class WrittenTimes : public testing::TestWithParam<TimesCase> {};

// The running total written is the sum of the times as written, in whole seconds, so that a
// text read and written again is the same text.
TEST_P(WrittenTimes, TotalsAreSumsOfTheWrittenTimes) {
  const TimesCase& times = GetParam();
  const Record record = timed_record(times);

  const std::string kif = *record_to_kif(record);
  EXPECT_EQ(kif_times(kif), times.kif) << kif;
  EXPECT_EQ(record_to_kif(*record_from_kif(kif)), kif);

  const std::string jkf = *to_jkf(record);
  EXPECT_EQ(jkf_times(jkf), times.jkf) << jkf;
  EXPECT_EQ(to_jkf(*from_jkf_str(jkf)), jkf);
}

INSTANTIATE_TEST_SUITE_P(Cases, WrittenTimes, testing::ValuesIn(TIMES_CASES),
                         [](const testing::TestParamInfo<TimesCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tavlon
