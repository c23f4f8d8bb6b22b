#include "binding/class_def.h"
#include "board/position/ki2_move.h"
#include "board/position/svg.h"
#include "classes/board/board.h"
#include "classes/move.h"
#include "classes/svg.h"
#include "records/formats/csa/board_lines.h"
#include "records/formats/kif/bod.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlon::py {
namespace {

std::string to_csa(const PyBoard& board) {
  std::vector<std::string> lines;
  tavlon::to_csa(board.position, lines);
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

constexpr std::string_view SAME_SQUARE = "同";
constexpr std::string_view IDEOGRAPHIC_SPACE = "\u3000";

// BOD names the square even for a recapture: ▲同　歩 becomes ▲２四同歩, ▲同歩成 ▲２四同歩成.
std::string with_square_named(std::string ki2, Square to) {
  const std::size_t side_mark = std::string_view("▲").size();
  if (std::string_view(ki2).substr(side_mark, SAME_SQUARE.size()) != SAME_SQUARE) return ki2;
  std::string_view rest = std::string_view(ki2).substr(side_mark + SAME_SQUARE.size());
  if (rest.starts_with(IDEOGRAPHIC_SPACE)) rest.remove_prefix(IDEOGRAPHIC_SPACE.size());
  return ki2.substr(0, side_mark) + ki2_square(to) + std::string(SAME_SQUARE) + std::string(rest);
}

// The diagram, and after a normal last move a line naming it in the position it was made from.
Result<std::string> to_bod(const PyBoard& board) {
  const Position& position = board.position;
  const Move32 last = position.last_move();
  if (!last.move().is_normal()) return tavlon::to_bod(position);
  Position before = position;
  std::optional<std::string> ki2;
  if (before.undo_move()) ki2 = move_to_ki2(before, last);
  if (!ki2) return fail(PyExc_ValueError, "invalid move");
  return tavlon::to_bod(position) + "\n手数＝" + std::to_string(before.game_ply()) + "\u3000" +
         with_square_named(std::move(*ki2), last.move().to()) + "\u3000まで";
}

// A Move32 as it is, a Move widened here (0 when it does not fit the position).
Result<std::optional<Move>> last_move_to_draw(const Position& position, PyObject* object) {
  if (object == nullptr || object == Py_None) return std::nullopt;
  Move move;
  if (auto move32 = extract_ref<Move32>(object)) {
    move = move32->value().move();
  } else if (auto move16 = extract_ref<Move>(object)) {
    move = position.move32_from_move(move16->value()).move();
  } else {
    return fail(PyExc_TypeError, "move must be Move32 or Move");
  }
  if (!move.is_normal()) return fail(PyExc_ValueError, "invalid move value");
  return move;
}

Result<Svg> to_svg(const PyBoard& board, PyObject* last_move, Defaulted<double, 1> scale) {
  return last_move_to_draw(board.position, last_move).transform([&](std::optional<Move> move) {
    return Svg{tavlon::to_svg(board.position, move, static_cast<float>(scale.value))};
  });
}

}  // namespace

void add_board_text_members(ClassDef<PyBoard>& board) {
  board.method<"to_csa($self)", &to_csa>()
      .method<"to_bod($self)", &to_bod>()
      .method<"to_svg($self, last_move=None, scale=1.0)", &to_svg>();
}

}  // namespace tavlon::py
