#pragma once

#include <algorithm>
#include <concepts>
#include <format>
#include <string>
#include <string_view>
#include <utility>

namespace tavlon {

// std::format's output machinery, compiled once in text_form.cpp: std::format itself would
// instantiate every formatter in each file that calls it. The format string is still checked
// against the arguments at compile time.
std::string vformat_text(std::string_view format, std::format_args args);

template <class... Args>
std::string format_text(std::format_string<Args...> format, Args&&... args) {
  return vformat_text(format.get(), std::make_format_args(args...));
}

// A value type with a Display text provides to_string(v); one with a Debug form, the form
// that messages embed (Square(40), PieceType(1), ...), provides debug_string(v).
template <class T>
concept HasDisplayText = requires(T value) {
  { to_string(value) } -> std::convertible_to<std::string>;
};

template <class T>
concept HasDebugForm = requires(T value) {
  { debug_string(value) } -> std::convertible_to<std::string>;
};

// std::format support for the value types: "{}" prints the Display text and "{:?}" the Debug
// form, so message code reads like the message ("invalid placement of {:?} on {:?}").
template <class T>
struct ValueFormatter {
  bool debug = false;

  constexpr auto parse(std::format_parse_context& context) {
    auto it = context.begin();
    if (it != context.end() && *it == '?') {
      debug = true;
      ++it;
    }
    if (it != context.end() && *it != '}') throw std::format_error("only {} and {:?} are supported");
    if (debug && !HasDebugForm<T>) throw std::format_error("this type has no Debug form");
    if (!debug && !HasDisplayText<T>) throw std::format_error("this type has only a Debug form: use {:?}");
    return it;
  }

  template <class FormatContext>
  auto format(const T& value, FormatContext& context) const {
    std::string text;
    if (debug) {
      if constexpr (HasDebugForm<T>) text = debug_string(value);
    } else {
      if constexpr (HasDisplayText<T>) text = to_string(value);
    }
    return std::ranges::copy(text, context.out()).out;
  }
};

}  // namespace tavlon
