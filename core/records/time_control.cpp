#include "records/time_control.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "text/unicode.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

constexpr uint64_t U32_MAX = std::numeric_limits<uint32_t>::max();

// ASCII digits only, at least one; nothing when the value does not fit in 32 bits.
std::optional<uint32_t> parse_digits(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : digits) {
    if (!is_ascii_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > U32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

// "{seconds}" or "{minutes}:{seconds}" in seconds, each number one to nine ASCII digits, which
// always fit; nothing for any other text.
std::optional<uint64_t> parse_short_clock(std::string_view text) {
  std::size_t pos = 0;
  // The digits from pos on, at most nine; false when there are none.
  const auto digits = [&](uint64_t& value) {
    const std::size_t start = pos;
    for (; pos < text.size() && pos - start < 9 && is_ascii_digit(text[pos]); ++pos) {
      value = value * 10 + static_cast<uint64_t>(text[pos] - '0');
    }
    return pos > start;
  };
  uint64_t first = 0;
  if (!digits(first)) return std::nullopt;
  if (pos == text.size()) return first;
  uint64_t seconds = 0;
  if (text[pos++] != ':' || !digits(seconds) || pos != text.size()) return std::nullopt;
  return first * 60 + seconds;
}

// Digits with an optional leading "+".
std::optional<uint32_t> parse_plain_decimal(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  return parse_digits(text);
}

// A float text (sign, fraction, exponent, inf, nan) whose value is a whole number in u32 range.
std::optional<uint32_t> parse_integral_float(std::string_view text) {
  // from_chars takes a leading "-" but not a "+".
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('+') || text.starts_with('-')) return std::nullopt;
  }
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  if (!std::isfinite(value) || value != std::trunc(value)) return std::nullopt;
  // -0 is 0; anything below it or above u32 is out of range.
  if (value < 0 || value > static_cast<double>(U32_MAX)) return std::nullopt;
  return static_cast<uint32_t>(value);
}

// The first "{needle}{digits}秒" of a text: where the needle and the digits begin, where the 秒
// ends, and the number, which is absent when it does not fit in 32 bits.
struct SecondsForm {
  std::size_t start;
  std::size_t digits;
  std::size_t end;
  std::optional<uint32_t> value;
};

// Nothing when the first needle of the text is not followed by digits and 秒.
std::optional<SecondsForm> find_seconds_form(std::string_view text, std::string_view needle) {
  static constexpr std::string_view SECONDS = "秒";
  const std::size_t start = text.find(needle);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t digits = start + needle.size();
  std::size_t end = digits;
  while (end < text.size() && is_ascii_digit(text[end])) ++end;
  if (end == digits || !text.substr(end).starts_with(SECONDS)) return std::nullopt;
  return SecondsForm{start, digits, end + SECONDS.size(), parse_digits(text.substr(digits, end - digits))};
}

// Takes the first writer form "{needle}{digits}秒" out of the text and gives its number; nothing
// when the text has no such form. `overflow` is set when the form is there but its number does
// not fit in 32 bits.
std::optional<uint32_t> take_writer_form(std::string& text, std::string_view needle, bool& overflow) {
  const std::optional<SecondsForm> form = find_seconds_form(text, needle);
  if (!form) return std::nullopt;
  if (!form->value) overflow = true;
  text.erase(form->start, form->end - form->start);
  return form->value;
}

// Takes the seconds written straight after the first 分 ("1分30秒") out of the text, leaving the
// minutes: they belong to the base, unlike a byoyomi after a "+" or a space ("10分+30秒").
// `overflow` as for take_writer_form.
uint32_t take_base_seconds(std::string& text, bool& overflow) {
  const std::optional<SecondsForm> form = find_seconds_form(text, "分");
  if (!form) return 0;
  if (!form->value) overflow = true;
  text.erase(form->digits, form->end - form->digits);
  return form->value.value_or(0);
}

// Hours, minutes and the byoyomi of the text, without the writer forms; `seconds` were written
// after the minutes.
std::optional<TimeControl> read_japanese_clock(std::string_view text, uint32_t seconds) {
  const std::optional<uint32_t> hours = number_before_unit(text, "時間");
  const std::optional<uint32_t> minutes = number_before_unit(text, "分");
  const std::optional<uint32_t> byoyomi = parse_japanese_byoyomi(number_before_unit(text, "秒"), text);
  if (hours.value_or(0) != 0 || minutes.value_or(0) != 0 || seconds != 0) {
    const uint64_t base = (uint64_t{hours.value_or(0)} * 60 + minutes.value_or(0)) * 60 + seconds;
    if (base > U32_MAX) return std::nullopt;
    return TimeControl{static_cast<uint32_t>(base), byoyomi.value_or(0), 0};
  }
  if (byoyomi) return TimeControl{0, *byoyomi, 0};
  return std::nullopt;
}

}  // namespace

std::optional<uint32_t> parse_time_seconds(std::string_view part) {
  const std::string_view text = trim_unicode_white_space(part);
  if (text.empty()) return std::nullopt;
  if (const auto plain = parse_plain_decimal(text)) return plain;
  return parse_integral_float(text);
}

std::optional<TimeControl> TimeControl::from_spec(std::string_view text) {
  std::optional<uint32_t> pieces[3];
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = text.find('+', start);
    const std::size_t length = plus == std::string_view::npos ? std::string_view::npos : plus - start;
    const std::string_view piece = text.substr(start, length);
    if (count == 3) return std::nullopt;
    pieces[count] = parse_time_seconds(piece);
    if (!pieces[count]) return std::nullopt;
    ++count;
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  if (count != 3) return std::nullopt;
  return TimeControl{*pieces[0], *pieces[1], *pieces[2]};
}

std::string TimeControl::to_spec() const {
  return format_text("{}+{}+{}", base_seconds, byoyomi_seconds, increment_seconds);
}

std::optional<TimeControl> parse_csa_time_limit(std::string_view value) {
  if (auto spec = TimeControl::from_spec(value)) return spec;
  const std::size_t plus = value.find('+');
  if (plus == std::string_view::npos) return std::nullopt;
  const std::string_view clock = value.substr(0, plus);
  const std::size_t colon = clock.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto hours = parse_time_seconds(clock.substr(0, colon));
  const auto minutes = parse_time_seconds(clock.substr(colon + 1));
  const auto byoyomi = parse_time_seconds(value.substr(plus + 1));
  if (!hours || !minutes || !byoyomi) return std::nullopt;
  // A clock that does not fit in 32 bits is unreadable, not wrapped.
  const uint64_t base = uint64_t{*hours} * 3600 + uint64_t{*minutes} * 60;
  if (base > U32_MAX) return std::nullopt;
  return TimeControl{static_cast<uint32_t>(base), *byoyomi, 0};
}

std::optional<uint32_t> number_before_unit(std::string_view text, std::string_view unit) {
  const std::size_t at = text.find(unit);
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  std::size_t first = at;
  while (first > 0 && is_ascii_digit(text[first - 1])) --first;
  return parse_digits(text.substr(first, at - first));
}

std::optional<uint32_t> parse_japanese_byoyomi(std::optional<uint32_t> seconds, std::string_view text) {
  if (seconds) return seconds;
  const std::size_t plus = text.find('+');
  if (plus == std::string_view::npos) return std::nullopt;
  const std::string_view after = text.substr(plus + 1);
  const std::size_t unit = after.find("秒");
  if (unit == std::string_view::npos || unit == 0) return std::nullopt;
  std::string digits;
  for (const char c : after.substr(0, unit)) {
    if (is_ascii_digit(c)) digits += c;
  }
  return parse_digits(digits);
}

std::optional<TimeControl> parse_japanese_time_limit(std::string_view text) {
  // The writer's own forms are taken out first, so that what remains reads as before.
  std::string rest(text);
  bool overflow = false;
  const std::optional<uint32_t> increment = take_writer_form(rest, "加算", overflow);
  const std::optional<uint32_t> byoyomi = take_writer_form(rest, "秒読み", overflow);
  const uint32_t base_seconds = take_base_seconds(rest, overflow);
  if (overflow) return std::nullopt;
  std::optional<TimeControl> clock = read_japanese_clock(rest, base_seconds);
  if (!clock) {
    if (!increment && !byoyomi) return TimeControl::from_spec(text);
    clock = TimeControl{};
  }
  if (byoyomi) clock->byoyomi_seconds = *byoyomi;
  if (increment) clock->increment_seconds = *increment;
  return clock;
}

std::string japanese_time_limit_text(const TimeControl& control) {
  // Nothing in words would read back as a control of nothing.
  if (control == TimeControl{}) return control.to_spec();
  const uint32_t base = control.base_seconds;
  std::string text;
  if (base >= 3600) {
    text = format_text("{}時間{}分", base / 3600, base % 3600 / 60);
  } else if (base != 0) {
    text = format_text("{}分", base / 60);
  }
  if (base % 60 != 0) text += format_text("{}秒", base % 60);
  if (control.byoyomi_seconds != 0) text += format_text("秒読み{}秒", control.byoyomi_seconds);
  if (control.increment_seconds != 0) text += format_text("加算{}秒", control.increment_seconds);
  return text;
}

std::optional<uint32_t> parse_elapsed_time(std::string_view text) {
  // Whole seconds, and minutes and seconds, the commonest forms, need no search for separators.
  if (const auto seconds = parse_short_clock(text)) {
    return *seconds > U32_MAX / 1000 ? std::nullopt : std::optional<uint32_t>(*seconds * 1000);
  }
  if (const auto seconds = parse_digits(text)) {
    return *seconds > U32_MAX / 1000 ? std::nullopt : std::optional<uint32_t>(*seconds * 1000);
  }
  // The pieces between separators, from the last back. The separators are whole characters
  // wherever their bytes appear: none of them starts with a continuation byte.
  const auto separator_before = [&](std::size_t end) -> std::pair<std::size_t, std::size_t> {
    for (std::size_t pos = end; pos-- > 0;) {
      if (text[pos] == ':' || text[pos] == ' ') return {pos, 1};
      if (static_cast<unsigned char>(text[pos]) < 0x80) continue;
      for (const std::string_view wide : {std::string_view("："), std::string_view("\u3000")}) {
        if (text[pos] == wide.back() && pos + 1 >= wide.size() && text.substr(pos + 1 - wide.size(), wide.size()) == wide) {
          return {pos + 1 - wide.size(), wide.size()};
        }
      }
    }
    return {std::string_view::npos, 0};
  };
  bool accepted = false;
  uint64_t total = 0;
  uint64_t weight = 1;
  for (std::size_t end = text.size(), more = 1; more != 0;) {
    const auto [at, length] = separator_before(end);
    const std::size_t begin = at == std::string_view::npos ? 0 : at + length;
    const std::optional<uint32_t> value = parse_plain_decimal(text.substr(begin, end - begin));
    more = at == std::string_view::npos ? 0 : 1;
    end = at;
    if (!value) continue;
    // Totals past 32 bits are unreadable rather than wrapped.
    if (*value != 0) {
      if (weight > U32_MAX) return std::nullopt;
      total += *value * weight;
      if (total > U32_MAX) return std::nullopt;
    }
    accepted = true;
    weight = weight > U32_MAX ? weight : weight * 60;
  }
  if (!accepted || total * 1000 > U32_MAX) return std::nullopt;
  return static_cast<uint32_t>(total * 1000);
}

}  // namespace tavlon
