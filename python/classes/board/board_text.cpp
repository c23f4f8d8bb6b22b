/*
 * Renders a board as CSA text, a BOD diagram or an SVG drawing. The two text forms come straight
 * from the position, while the drawing first sends its optional last move through
 * last_move_to_draw, which settles type and validity before anything is drawn. Failures travel as
 * Result values that carry a Python exception type.
 */
#include "binding/class_def.h"
#include "render/svg.h"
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
    // The newline goes in front of a line once there is text, so none is added at the end: "A" and
    // "B" give "A\nB".
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

Result<std::string> to_bod(const PyBoard& board) {
  std::optional<std::string> text = to_bod_with_last_move(board.position);
  if (!text) return fail(PyExc_ValueError, "invalid move");
  return std::move(*text);
}

// A Move32 as it is, a Move widened here (0 when it does not fit the position).
Result<std::optional<Move>> last_move_to_draw(const Position& position, PyObject* object) {
  // A null pointer and None both mean that no move is highlighted, which is a success and not an
  // error.
  if (object == nullptr || object == Py_None) return std::nullopt;
  Move move;
  if (auto move32 = extract_ref<Move32>(object)) {
    move = move32->value().move();
  } else if (auto move16 = extract_ref<Move>(object)) {
    move = position.move32_from_move(move16->value()).move();
  } else {
    return fail(PyExc_TypeError, "move must be Move32 or Move");
  }
  // Tested after both branches, so a Move32 passed in directly has to meet the same condition as a
  // widened Move.
  if (!move.is_normal()) return fail(PyExc_ValueError, "invalid move value");
  return move;
}

Result<Svg> to_svg(const PyBoard& board, PyObject* last_move, Defaulted<double, 1> scale) {
  // The lambda runs only when the move was accepted; otherwise the error passes on and nothing is
  // rendered. An empty optional still renders, without a last move.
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
