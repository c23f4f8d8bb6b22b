#include "render/svg.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "text/kanji.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

// Attribute numbers: the shortest text that reads back as the same value, never with an
// exponent, and without a fractional part when whole (230, 20.5, -16).
template <class Float>
std::string number(Float value) {
  std::array<char, 64> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (result.ec != std::errc{}) internal_error("a float fits 64 characters in fixed notation");
  return std::string(buffer.data(), result.ptr);
}

struct Glyph {
  std::string_view name;
  std::string_view character;
  bool promoted_minor = false;  // drawn as 成 above the base character, squeezed vertically
};

// By piece type 1-14.
constexpr std::array<Glyph, PIECE_TYPE_NB> GLYPHS{{
    {},
    {"pawn", "歩"}, {"lance", "香"}, {"knight", "桂"}, {"silver", "銀"}, {"bishop", "角"}, {"rook", "飛"},
    {"gold", "金"}, {"king", "王"}, {"pro-pawn", "と"}, {"pro-lance", "香", true}, {"pro-knight", "桂", true},
    {"pro-silver", "銀", true}, {"horse", "馬"}, {"dragon", "龍"}, {},
}};

// White's glyphs and hand column are turned upside down.
constexpr std::string_view ROTATE_180 = " transform=\"rotate(180)\"";

constexpr bool has_glyph(PieceType pt) { return pt >= PAWN && pt <= DRAGON; }

// The definitions follow this order, gold among the minor pieces.
constexpr std::array<PieceType, 14> DEFS_ORDER{PAWN,     LANCE,     KNIGHT,     SILVER,     GOLD,  BISHOP, ROOK,
                                               KING,     PRO_PAWN,  PRO_LANCE,  PRO_KNIGHT, PRO_SILVER, HORSE, DRAGON};

// Hand columns list the kinds from pawn to rook, drawn upward from the bottom.
constexpr std::array<HandPiece, HAND_PIECE_NB> SVG_HAND_ORDER{
    HAND_PAWN, HAND_LANCE, HAND_KNIGHT, HAND_SILVER, HAND_GOLD, HAND_BISHOP, HAND_ROOK};
constexpr std::array<std::string_view, HAND_PIECE_NB> HAND_CHARS{"歩", "香", "桂", "銀", "角", "飛", "金"};

std::string glyph_text(std::string_view x, std::string_view y, std::string_view character) {
  return format_text(R"(<text font-family="serif" font-size="17" text-anchor="middle" x="{}" y="{}">{}</text>)", x, y,
                     character);
}

std::string glyph_group(Color c, PieceType pt) {
  const Glyph& glyph = GLYPHS[pt];
  const bool black = c == BLACK;
  const std::string_view side = black ? "black" : "white";
  const std::string_view x = black ? "10.5" : "-10.5";
  if (!glyph.promoted_minor) {
    return format_text(R"(<g id="{}-{}"{}>{}</g>)", side, glyph.name, black ? "" : ROTATE_180,
                       glyph_text(x, black ? "16.5" : "-3.5", glyph.character));
  }
  return format_text(R"(<g id="{}-{}" transform="scale(1.0, 0.5){}">{}{}</g>)", side, glyph.name,
                     black ? "" : " rotate(180)", glyph_text(x, black ? "18" : "-22", "成"),
                     glyph_text(x, black ? "34" : "-6", glyph.character));
}

// The glyph definitions, the grid and the coordinates are the same for every image.
const std::string& fixed_parts_before_pieces() {
  static const std::string text = [] {
    std::string out = "<defs>";
    for (const Color c : {BLACK, WHITE}) {
      for (const PieceType pt : DEFS_ORDER) out += glyph_group(c, pt);
    }
    out += R"(</defs>)";
    return out;
  }();
  return text;
}

const std::string& grid_and_coordinates() {
  static const std::string text = [] {
    std::string out = R"(<g stroke="black"><rect x="20" y="10" width="181" height="181" fill="none" stroke-width="1.5" />)";
    for (int i = 1; i <= 8; ++i) {
      const std::string y = number(10.5f + 20.0f * static_cast<float>(i));
      out += format_text(R"(<line x1="20.5" y1="{0}" x2="200.5" y2="{0}" stroke-width="1.0" />)", y);
    }
    for (int i = 1; i <= 8; ++i) {
      const std::string x = number(20.5f + 20.0f * static_cast<float>(i));
      out += format_text(R"(<line x1="{0}" y1="10.5" x2="{0}" y2="190.5" stroke-width="1.0" />)", x);
    }
    out += "</g><g>";
    for (int i = 0; i < 9; ++i) {
      out += format_text(R"(<text font-family="serif" text-anchor="middle" font-size="9" x="{}" y="8">{}</text>)",
                         number(30.5f + 20.0f * static_cast<float>(i)), 9 - i);
    }
    for (int i = 0; i < 9; ++i) {
      out += format_text(R"(<text font-family="serif" font-size="9" x="203.5" y="{}">{}</text>)",
                         number(23.0f + 20.0f * static_cast<float>(i)), KANJI_NUMERALS[static_cast<std::size_t>(i)]);
    }
    out += "</g>";
    return out;
  }();
  return text;
}

// The top-left corner of a square's cell, file 9 on the left.
std::pair<std::string, std::string> cell_corner(Square sq) {
  return {number(static_cast<float>(8 - file_of(sq)) * 20.0f + 20.5f),
          number(static_cast<float>(rank_of(sq)) * 20.0f + 10.5f)};
}

void append_highlight(std::string& out, Square sq, std::string_view fill) {
  const auto [x, y] = cell_corner(sq);
  out += format_text(R"(<rect x="{}" y="{}" width="20" height="20" fill="{}" />)", x, y, fill);
}

// A count read as a Japanese numeral (二, 十, 十二, 二十三), in reading order.
std::vector<std::string_view> numeral_chars(uint32_t n) {
  if (n < 10) return {KANJI_NUMERALS[n - 1]};
  std::vector<std::string_view> chars;
  if (n / 10 > 1) chars.push_back(KANJI_NUMERALS[n / 10 - 1]);
  chars.push_back("十");
  if (n % 10 != 0) chars.push_back(KANJI_NUMERALS[n % 10 - 1]);
  return chars;
}

// One side's hand as a column: items are drawn upward from the bottom, so each kind puts its
// count (last character first) below its own character, and the side mark ends the column.
void append_hand(std::string& out, Color c, Hand hand) {
  std::vector<std::string_view> items;
  for (const HandPiece kind : SVG_HAND_ORDER) {
    const uint32_t n = hand.count(kind);
    if (n == 0) continue;
    if (n >= 2) {
      const std::vector<std::string_view> chars = numeral_chars(n);
      items.insert(items.end(), chars.rbegin(), chars.rend());
    }
    items.push_back(HAND_CHARS[kind]);
  }
  const std::size_t counted = items.size();
  items.push_back(c == BLACK ? "☗" : "☖");

  // A long column is squeezed to keep within the board's height.
  const float step = counted >= 12 ? 14.0f * 13.0f / static_cast<float>(counted + 2) : 14.0f;
  const std::string font_size = number(step);
  const std::string x = number(c == BLACK ? 214.0 : -16.0);
  const float base = c == BLACK ? 190.0f : -10.0f;
  for (std::size_t k = 0; k < items.size(); ++k) {
    out += format_text(R"(<text font-family="serif" font-size="{}" x="{}" y="{}"{}>{}</text>)", font_size, x,
                       number(base - step * static_cast<float>(k)), c == BLACK ? "" : ROTATE_180,
                       items[k]);
  }
}

}  // namespace

std::string to_svg(const Position& position, std::optional<Move> last_move, float scale) {
  if (!(scale > 0.0f) || !std::isfinite(230.0f * scale)) scale = 1.0f;
  std::string out = format_text(
      R"(<svg xmlns="http://www.w3.org/2000/svg" version="1.1" xmlns:xlink="http://www.w3.org/1999/xlink" )"
      R"(width="{}" height="{}" viewBox="0 0 230 192">)",
      number(230.0f * scale), number(192.0f * scale));
  out += fixed_parts_before_pieces();

  if (last_move && last_move->is_normal()) {
    append_highlight(out, last_move->to(), "#f6b94d");
    if (!last_move->is_drop()) append_highlight(out, last_move->from(), "#fdf0e3");
  }
  out += grid_and_coordinates();

  for (uint8_t s = 0; s < SQ_NB; ++s) {
    const Piece piece = position.piece_on(Square(s));
    if (!has_glyph(type_of(piece))) continue;
    const auto [x, y] = cell_corner(Square(s));
    out += format_text(R"(<use xlink:href="#{}-{}" x="{}" y="{}" />)", color_of(piece) == BLACK ? "black" : "white",
                       GLYPHS[type_of(piece)].name, x, y);
  }
  append_hand(out, BLACK, position.hand(BLACK));
  append_hand(out, WHITE, position.hand(WHITE));
  out += "</svg>";
  return out;
}

}  // namespace tavlon
