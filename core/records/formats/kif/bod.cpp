#include "records/formats/kif/bod.h"

#include <array>
#include <string_view>

#include "records/formats/kif/ki2_move.h"
#include "records/formats/kif/kif_text.h"
#include "text/kanji.h"

namespace tavlon {
namespace {

// By piece type; a byte whose type has no character (0 with a colour bit, 15) shows the king's.
constexpr std::array<std::string_view, PIECE_TYPE_NB> BOD_CHARS{
    "玉", "歩", "香", "桂", "銀", "角", "飛", "金", "玉", "と", "杏", "圭", "全", "馬", "龍", "玉"};

// Hand lines list the kinds from rook down to pawn.
constexpr std::array<HandPiece, HAND_PIECE_NB> BOD_HAND_ORDER{
    HAND_ROOK, HAND_BISHOP, HAND_GOLD, HAND_SILVER, HAND_KNIGHT, HAND_LANCE, HAND_PAWN};

}  // namespace

std::string hand_to_bod(Hand hand) {
  if (hand.empty()) return "なし";
  std::string text;
  for (const HandPiece kind : BOD_HAND_ORDER) {
    const uint32_t count = hand.count(kind);
    if (count == 0) continue;
    if (!text.empty()) text += "\u3000";
    text += BOD_CHARS[to_piece_type(kind)];
    if (count >= 2) text += kanji_count(static_cast<uint8_t>(count));
  }
  return text;
}

std::string to_bod(const Position& position) {
  std::string text = "後手の持駒：" + hand_to_bod(position.hand(WHITE)) + "\n";
  text += "  ９ ８ ７ ６ ５ ４ ３ ２ １\n";
  text += BOARD_BORDER;
  text += '\n';
  for (uint8_t r = RANK_A; r < RANK_NB; ++r) {
    text += '|';
    for (int f = FILE_9; f >= FILE_1; --f) {
      const Piece piece = position.piece_on(make_square(File(f), Rank(r)));
      if (piece == NO_PIECE) {
        text += " ・";
        continue;
      }
      text += color_of(piece) == WHITE ? 'v' : ' ';
      text += BOD_CHARS[type_of(piece)];
    }
    text += '|';
    text += kanji_count(static_cast<uint8_t>(r + 1));
    text += '\n';
  }
  text += BOARD_BORDER;
  text += "\n先手の持駒：" + hand_to_bod(position.hand(BLACK));
  if (position.side_to_move() == WHITE) text += "\n後手番";
  return text;
}

namespace {

// BOD names the square even for a recapture: ▲同　歩 becomes ▲２四同歩, ▲同歩成 ▲２四同歩成.
std::string with_square_named(std::string ki2, Square to) {
  const std::size_t side_mark = std::string_view("▲").size();
  if (std::string_view(ki2).substr(side_mark, SAME_SQUARE.size()) != SAME_SQUARE) return ki2;
  std::string_view rest = std::string_view(ki2).substr(side_mark + SAME_SQUARE.size());
  if (rest.starts_with(IDEOGRAPHIC_SPACE)) rest.remove_prefix(IDEOGRAPHIC_SPACE.size());
  return ki2.substr(0, side_mark) + ki2_square(to) + std::string(SAME_SQUARE) + std::string(rest);
}

}  // namespace

std::optional<std::string> to_bod_with_last_move(const Position& position) {
  const Move32 last = position.last_move();
  if (!last.move().is_normal()) return to_bod(position);
  Position before = position;
  if (!before.undo_move()) return std::nullopt;
  std::optional<std::string> ki2 = move_to_ki2(before, last);
  // A move no KI2 words single out (more like pieces than a set holds) leaves the line out.
  if (!ki2) return to_bod(position);
  return to_bod(position) + "\n手数＝" + std::to_string(before.game_ply()) + "\u3000" +
         with_square_named(std::move(*ki2), last.move().to()) + "\u3000まで";
}

}  // namespace tavlon
