/*
 * Feeds 20000 random texts to the time-control readers, mainly to catch crashes. Each text is
 * glued together from telling fragments and stray bytes and handed to the readers in turn; beyond
 * that, only the spec round trip and the whole-second rule of elapsed times are checked.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "records/time_control.h"

namespace tavlon {
namespace {

constexpr std::array<std::string_view, 24> TIME_CONTROL_PIECES{
    "+", ":", "：", " ", "\u3000", "時間", "分", "秒", "秒読み", "加算", "0", "7", "60", "4294967295", "4294967296",
    "99999999999999999999", "1e3", "-", ".", "nan", "inf", "\xe7\xa7", "\xff", "e",
};

std::string random_time_control_text(std::mt19937_64& rng) {
  std::string text;
  // Up to eleven pieces, where a count of zero gives the empty text. About one piece in eight is a
  // single random byte, which can break UTF-8 sequences.
  for (int count = static_cast<int>(rng() % 12); count > 0; --count) {
    if (rng() % 8 == 0) {
      text += static_cast<char>(rng() % 256);
    } else {
      text += TIME_CONTROL_PIECES[rng() % TIME_CONTROL_PIECES.size()];
    }
  }
  return text;
}

// The readers take any bytes and give a value or nothing; a spec they read prints back to
// itself.
TEST(TimeReadersFuzz, RandomTextsNeverCrash) {
  std::mt19937_64 rng(5103);
  for (int i = 0; i < 20000; ++i) {
    const std::string text = random_time_control_text(rng);
    SCOPED_TRACE(text);
    if (const auto spec = TimeControl::from_spec(text)) {
      EXPECT_EQ(TimeControl::from_spec(spec->to_spec()), spec);
    }
    (void)parse_csa_time_limit(text);
    (void)parse_japanese_time_limit(text);
    if (const auto elapsed = parse_elapsed_time(text)) {
      EXPECT_EQ(*elapsed % 1000, 0u);
    }
    (void)number_before_unit(text, "分");
  }
}

}  // namespace
}  // namespace tavlon
