#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavlon {

// A game's clock: base time, byoyomi and increment, in whole seconds.
struct TimeControl {
  uint32_t base_seconds = 0;
  uint32_t byoyomi_seconds = 0;
  uint32_t increment_seconds = 0;

  // The spec text "base+byoyomi+increment"; exactly three pieces, each read by
  // parse_time_seconds.
  static std::optional<TimeControl> from_spec(std::string_view text);
  std::string to_spec() const;

  friend bool operator==(const TimeControl&, const TimeControl&) = default;
};

// One piece of a spec: an unsigned 32-bit decimal, or a float text with an integral value in
// the same range (60.0, 6e1, -0); trimmed of Unicode white space first.
std::optional<uint32_t> parse_time_seconds(std::string_view part);

// The value of a CSA $TIME_LIMIT line: the spec form, else "hh:mm+byoyomi".
std::optional<TimeControl> parse_csa_time_limit(std::string_view value);

// The ASCII digits standing right before the first occurrence of `unit` (1時間30分 with "分"
// gives 30); nothing when the unit is missing, starts the text, has no digit before it, or the
// number does not fit.
std::optional<uint32_t> number_before_unit(std::string_view text, std::string_view unit);

// The byoyomi of a Japanese time text: `seconds` (number_before_unit for "秒") when found, else
// the digits between the first "+" and the "秒" after it.
std::optional<uint32_t> parse_japanese_byoyomi(std::optional<uint32_t> seconds, std::string_view text);

// The time text of KIF, KI2 and JKF headers: hours, minutes, seconds written straight after the
// minutes (part of the base) and a byoyomi, plus the forms "秒読み{}秒" and "加算{}秒" that
// japanese_time_limit_text prints; else the spec form.
std::optional<TimeControl> parse_japanese_time_limit(std::string_view text);

// The header text of a time control that parse_japanese_time_limit reads back as it is:
// "1時間30分秒読み30秒", "10分加算5秒", a base with seconds as "0分30秒" or "1時間0分30秒" (a bare
// "30秒" reads as a byoyomi), and "0+0+0" for a control of nothing.
std::string japanese_time_limit_text(const TimeControl& control);

// An elapsed time such as 1:02:03 or 0：05, in milliseconds; pieces that are not numbers are
// skipped. Nothing when no piece is a number or the total does not fit in 32 bits.
std::optional<uint32_t> parse_elapsed_time(std::string_view text);

}  // namespace tavlon
