/*
 * Checks the SVG board drawing both as text and as structure. Small fragments are searched for in
 * the output where exact coordinates, fonts or element order matter, and parse_xml turns the whole
 * document into a flat element list for counts, root attributes and hand columns. The parser
 * reports its own test failures and is itself tested on broken input, since other tests lean on
 * it. Board squares are 20 units wide, with the column of file 9 at x 20.5 and the top rank at y
 * 10.5.
 */
#include "render/svg.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/positions.h"

namespace tavlon {
namespace {

using test_positions::position_of;

// Holds copies of names, values and text, so the list stays valid after the temporary string it
// was parsed from is gone. The text is the element's own and leaves out that of its children.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;
};

// A small XML well-formedness check: one root element, balanced tags, quoted and unique
// attributes, no stray markup characters. Returns the elements in document order, or an
// empty list after reporting a failure.
std::vector<Element> parse_xml(std::string_view xml) {
  std::vector<Element> elements;
  // Each open tag keeps its name and its index in elements. An index stays valid when the vector
  // grows, where a pointer might not.
  std::vector<std::pair<std::string, std::size_t>> open;
  std::size_t roots = 0;
  std::size_t i = 0;
  // A non-fatal failure lets the calling test go on, with the empty list as its sign of failure.
  // Returning at once matters, as EXPECT_NONFATAL_FAILURE in the self-test accepts exactly one
  // failure per document.
  auto fail = [&](std::string_view why) {
    ADD_FAILURE() << why << " at byte " << i << ": " << xml.substr(i, 60);
    return std::vector<Element>{};
  };
  auto is_name_char = [](char c) {
    // std::isalnum is undefined for negative values other than EOF, and a plain char holding a
    // UTF-8 byte may be negative.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.';
  };
  while (i < xml.size()) {
    if (xml[i] != '<') {
      const std::size_t end = std::min(xml.find('<', i), xml.size());
      const std::string_view text = xml.substr(i, end - i);
      if (text.find('&') != std::string_view::npos || text.find('>') != std::string_view::npos) return fail("markup in text");
      if (open.empty() && text.find_first_not_of(" \n") != std::string_view::npos) return fail("text outside the root");
      if (!open.empty()) elements[open.back().second].text += text;
      i = end;
      continue;
    }
    if (xml.substr(i, 2) == "</") {
      const std::size_t end = xml.find('>', i);
      if (end == std::string_view::npos) return fail("unclosed end tag");
      const std::string name(xml.substr(i + 2, end - i - 2));
      // The name runs up to the closing bracket, so an end tag with a space before that bracket
      // counts as a mismatch.
      if (open.empty() || open.back().first != name) return fail("mismatched end tag");
      open.pop_back();
      i = end + 1;
      continue;
    }
    ++i;
    Element element;
    while (i < xml.size() && is_name_char(xml[i])) element.name += xml[i++];
    if (element.name.empty()) return fail("empty element name");
    while (true) {
      while (i < xml.size() && xml[i] == ' ') ++i;
      if (i >= xml.size()) return fail("unclosed start tag");
      if (xml.substr(i, 2) == "/>" || xml[i] == '>') break;
      std::string attribute;
      while (i < xml.size() && is_name_char(xml[i])) attribute += xml[i++];
      if (attribute.empty() || xml.substr(i, 2) != "=\"") return fail("malformed attribute");
      i += 2;
      const std::size_t end = xml.find('"', i);
      if (end == std::string_view::npos) return fail("unterminated attribute value");
      const std::string_view value = xml.substr(i, end - i);
      if (value.find_first_of("<&") != std::string_view::npos) return fail("markup in attribute value");
      if (!element.attributes.emplace(attribute, value).second) return fail("duplicate attribute");
      i = end + 1;
    }
    // The short circuit moves the counter only when no element is open, so nested elements are not
    // taken for roots.
    if (open.empty() && roots++ > 0) return fail("second root element");
    const bool self_closing = xml[i] == '/';
    i += self_closing ? 2 : 1;
    elements.push_back(element);
    // The element is already in the list, so size() - 1 is its index. A self-closing one is never
    // opened and gets no text.
    if (!self_closing) open.emplace_back(element.name, elements.size() - 1);
  }
  // A document without any element has no root and is refused here too.
  if (!open.empty() || roots != 1) return fail("unbalanced document");
  return elements;
}

std::size_t count(const std::vector<Element>& elements, std::string_view name) {
  return static_cast<std::size_t>(std::ranges::count_if(elements, [&](const Element& e) { return e.name == name; }));
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// A hand column as it reads from the top of the image: Black's items are stacked upward from
// the bottom, so the column reads in the reverse of document order.
std::string black_column(const std::vector<Element>& elements) {
  std::string column;
  for (const Element& e : elements) {
    // Black's hand is recognised only by its x of 214, so a change to that coordinate in the
    // drawing leaves the column empty.
    if (e.name == "text" && e.attributes.contains("x") && e.attributes.at("x") == "214") column = e.text + column;
  }
  return column;
}

TEST(Svg, TheWellFormednessCheckRejectsBrokenDocuments) {
  EXPECT_NONFATAL_FAILURE(parse_xml("<svg><g></svg>"), "mismatched end tag");
  EXPECT_NONFATAL_FAILURE(parse_xml(R"x(<svg width=230 />)x"), "malformed attribute");
  EXPECT_NONFATAL_FAILURE(parse_xml("<svg/><svg/>"), "second root element");
  EXPECT_NONFATAL_FAILURE(parse_xml("<svg>a & b</svg>"), "markup in text");
}

TEST(Svg, WellFormedWithTheSizesOfItsScale) {
  // Width and height grow with the scale, 230 * 1.5 = 345 and 192 * 1.5 = 288, while the viewBox
  // stays put so that the coordinates inside need no scaling.
  for (const auto& [scale, width, height] : {std::tuple{1.0f, "230", "192"}, std::tuple{1.5f, "345", "288"}}) {
    const std::vector<Element> elements = parse_xml(to_svg(Position(), std::nullopt, scale));
    // front() on an empty vector is undefined, so the test must stop here after a failed parse.
    ASSERT_FALSE(elements.empty());
    const Element& root = elements.front();
    EXPECT_EQ(root.name, "svg");
    EXPECT_EQ(root.attributes.at("width"), width);
    EXPECT_EQ(root.attributes.at("height"), height);
    EXPECT_EQ(root.attributes.at("viewBox"), "0 0 230 192");
    EXPECT_EQ(root.attributes.at("xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_EQ(root.attributes.at("xmlns:xlink"), "http://www.w3.org/1999/xlink");
    EXPECT_EQ(count(elements, "use"), 40u);
  }
}

TEST(Svg, ScalesThatAreNotPositiveAndFiniteCountAsOne) {
  constexpr float infinity = std::numeric_limits<float>::infinity();
  // 1e38 is finite, but 230 * 1e38 exceeds the largest float of about 3.4e38, so it counts as one
  // as well.
  for (const float scale : {0.0f, -1.0f, -infinity, infinity, std::numeric_limits<float>::quiet_NaN(), 1e38f}) {
    const std::string svg = to_svg(Position(), std::nullopt, scale);
    EXPECT_TRUE(contains(svg, R"x(width="230" height="192" viewBox="0 0 230 192">)x")) << scale;
  }
  EXPECT_TRUE(contains(to_svg(Position(), std::nullopt, 0.1f), R"x(width="23" height="19.2")x"));
}

TEST(Svg, GlyphDefinitions) {
  const std::string svg = to_svg(Position(), std::nullopt, 1.0f);
  for (const std::string_view group : {
           R"x(<g id="black-pawn"><text font-family="serif" font-size="17" text-anchor="middle" x="10.5" y="16.5">歩</text></g>)x",
           R"x(<g id="black-pro-lance" transform="scale(1.0, 0.5)"><text font-family="serif" font-size="17" text-anchor="middle" x="10.5" y="18">成</text><text font-family="serif" font-size="17" text-anchor="middle" x="10.5" y="34">香</text></g>)x",
           R"x(<g id="white-gold" transform="rotate(180)"><text font-family="serif" font-size="17" text-anchor="middle" x="-10.5" y="-3.5">金</text></g>)x",
           R"x(<g id="white-pro-silver" transform="scale(1.0, 0.5) rotate(180)"><text font-family="serif" font-size="17" text-anchor="middle" x="-10.5" y="-22">成</text><text font-family="serif" font-size="17" text-anchor="middle" x="-10.5" y="-6">銀</text></g>)x",
           R"x(<g id="white-dragon" transform="rotate(180)"><text font-family="serif" font-size="17" text-anchor="middle" x="-10.5" y="-3.5">龍</text></g>)x",
       }) {
    EXPECT_TRUE(contains(svg, group)) << group;
  }
  const std::vector<Element> elements = parse_xml(svg);
  // Fourteen piece kinds, promoted ones included, for each of two colours.
  EXPECT_EQ(std::ranges::count_if(elements, [](const Element& e) { return e.attributes.contains("id"); }), 28);
  EXPECT_TRUE(contains(svg, R"x(<use xlink:href="#white-king" x="100.5" y="10.5" />)x"));
  EXPECT_TRUE(contains(svg, R"x(<use xlink:href="#black-bishop" x="40.5" y="150.5" />)x"));
  EXPECT_TRUE(contains(svg, R"x(<text font-family="serif" font-size="9" x="203.5" y="183">九</text>)x"));
}

TEST(Svg, LastMoveHighlights) {
  const std::string destination = R"x(<rect x="60.5" y="110.5" width="20" height="20" fill="#f6b94d" />)x";
  const std::string origin = R"x(<rect x="60.5" y="130.5" width="20" height="20" fill="#fdf0e3" />)x";
  const std::string board_move = to_svg(Position(), Move::new_normal(SQ_7G, SQ_7F), 1.0f);
  // Joining the strings checks the order too: later SVG elements paint over earlier ones, so the
  // black-stroked group has to come after the highlights. Square 7F is at x 20.5 + 2 * 20 = 60.5
  // and y 10.5 + 5 * 20 = 110.5.
  EXPECT_TRUE(contains(board_move, destination + origin + R"x(<g stroke="black">)x"));

  const std::string drop = to_svg(Position(), Move::new_drop(PAWN, SQ_7F), 1.0f);
  EXPECT_TRUE(contains(drop, destination));
  // A drop has no square of origin, so the second colour must be missing altogether.
  EXPECT_FALSE(contains(drop, "#fdf0e3"));
  for (const std::optional<Move> none : {std::optional<Move>{}, std::optional{MOVE_NULL}, std::optional{MOVE_RESIGN},
                                         std::optional{Move(static_cast<uint16_t>(60 << 7 | 81))}}) {
    EXPECT_FALSE(contains(to_svg(Position(), none, 1.0f), "#f6b94d")) << (none ? none->raw() : -1);
  }
}

TEST(Svg, HandColumnsReadFromTheTop) {
  // A single piece has no number after it, and larger counts are spelled out in kanji, as 十二 for
  // twelve pawns.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"-", "☗"},
      {"RB12P", "☗飛角歩十二"},
      {"18P", "☗歩十八"},
      {"10P", "☗歩十"},
      {"23P", "☗歩二十三"},
      {"GS2N", "☗金銀桂二"},
  };
  for (const auto& [hand, column] : cases) {
    const std::string sfen = std::string("4k4/9/9/9/9/9/9/9/4K4 b ") + std::string(hand) + " 1";
    const std::vector<Element> elements = parse_xml(to_svg(position_of(sfen), std::nullopt, 1.0f));
    EXPECT_EQ(black_column(elements), column) << hand;
  }
  // White's column is the same list turned upside down: document order is item order.
  const std::string svg = to_svg(position_of("4k4/9/9/9/9/9/9/9/4K4 b 2r 1"), std::nullopt, 1.0f);
  EXPECT_TRUE(contains(svg, R"x(<text font-family="serif" font-size="14" x="-16" y="-10" transform="rotate(180)">二</text>)x"
                            R"x(<text font-family="serif" font-size="14" x="-16" y="-24" transform="rotate(180)">飛</text>)x"
                            R"x(<text font-family="serif" font-size="14" x="-16" y="-38" transform="rotate(180)">☖</text></svg>)x"));
}

TEST(Svg, LongHandColumnsAreSqueezed) {
  // Fifteen items before the mark: the step is 14 * 13 / 17.
  const std::string svg = to_svg(position_of("4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L18P 1"), std::nullopt, 1.0f);
  EXPECT_TRUE(contains(svg, R"x(<text font-family="serif" font-size="10.705882" x="214" y="190">八</text>)x"));
  EXPECT_TRUE(contains(svg, R"x(<text font-family="serif" font-size="10.705882" x="214" y="179.29411">十</text>)x"));
  EXPECT_FALSE(parse_xml(svg).empty());
}

}  // namespace
}  // namespace tavlon
