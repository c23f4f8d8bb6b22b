#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace tavlon::py {

// A string literal usable as a template argument, so that a member's text signature can be
// both its documentation and, parsed at compile time, its parameter list.
template <std::size_t N>
struct FixedString {
  char chars[N]{};
  constexpr FixedString(const char (&text)[N]) { std::copy_n(text, N, chars); }
  constexpr std::string_view view() const { return {chars, N - 1}; }
};

// Where `part` first starts in `text`, or npos. The texts parsed here are template arguments,
// and with GCC's null pointer sanitizer on, a pointer into a template argument is not known to
// be non-null: std::string_view::find, which tests the pointer it found, is then not a constant
// expression. This search compares by index and never tests a pointer.
constexpr std::size_t find_text(std::string_view text, std::string_view part) {
  for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
    if (text.substr(at, part.size()) == part) return at;
  }
  return std::string_view::npos;
}

// The parameters named by a text signature such as "write_sbinpack(records, *, stem_score=0)":
// positional-or-keyword parameters first, keyword-only ones after "*"; "$self" and "$cls"
// are not parameters. Parameters with a default are optional; keyword-only ones always are.
struct Signature {
  static constexpr std::size_t MAX_PARAMETERS = 16;
  std::string_view name;
  std::array<std::string_view, MAX_PARAMETERS> parameters{};
  std::size_t count = 0;
  std::size_t positional = 0;
  std::size_t required = 0;
};

// The first line of a documentation text up to the closing parenthesis.
constexpr std::string_view signature_line(std::string_view doc) {
  const std::size_t close = find_text(doc, ")");
  return doc.substr(0, close == std::string_view::npos ? doc.size() : close + 1);
}

constexpr Signature parse_signature(std::string_view doc) {
  const std::string_view line = signature_line(doc);
  const std::size_t open = find_text(line, "(");
  if (open == std::string_view::npos || line.back() != ')') throw "a text signature needs its parameter list";
  Signature signature;
  signature.name = line.substr(0, open);
  std::string_view rest = line.substr(open + 1, line.size() - open - 2);
  bool keyword_only = false;
  bool seen_default = false;
  while (!rest.empty()) {
    const std::size_t comma = find_text(rest, ",");
    std::string_view token = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
    if (token.empty() || token.front() == '$') continue;
    if (token == "*") {
      keyword_only = true;
      continue;
    }
    const std::size_t equals = find_text(token, "=");
    const bool has_default = equals != std::string_view::npos;
    if (signature.count == Signature::MAX_PARAMETERS) throw "too many parameters";
    signature.parameters[signature.count++] = token.substr(0, equals);
    if (keyword_only) continue;
    ++signature.positional;
    if (has_default) {
      seen_default = true;
    } else {
      if (seen_default) throw "a required parameter follows an optional one";
      ++signature.required;
    }
  }
  return signature;
}

// The documentation the interpreter reads a text signature from: the given text when it already
// carries the "--" marker line, else the signature followed by the marker.
template <FixedString Doc>
struct DocText {
  static constexpr std::string_view MARKER = "\n--\n\n";
  static constexpr bool HAS_MARKER = find_text(Doc.view(), MARKER) != std::string_view::npos;
  static constexpr std::size_t SIZE = Doc.view().size() + (HAS_MARKER ? 0 : MARKER.size());
  static constexpr std::array<char, SIZE + 1> TEXT = [] {
    std::array<char, SIZE + 1> text{};
    std::ranges::copy(Doc.view(), text.begin());
    if (!HAS_MARKER) std::ranges::copy(MARKER, text.begin() + static_cast<std::ptrdiff_t>(Doc.view().size()));
    return text;
  }();
  static constexpr const char* c_str() { return TEXT.data(); }

  // The member's name, the text before the parameter list.
  static constexpr std::size_t NAME_SIZE = find_text(Doc.view(), "(");
  static constexpr std::array<char, NAME_SIZE + 1> NAME = [] {
    std::array<char, NAME_SIZE + 1> name{};
    std::ranges::copy(Doc.view().substr(0, NAME_SIZE), name.begin());
    return name;
  }();
};

}  // namespace tavlon::py
