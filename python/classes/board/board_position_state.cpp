#include "binding/class_def.h"
#include "classes/board/board.h"
#include "classes/position_state.h"

namespace tavlon::py {
namespace {

PositionState to_position_state(const PyBoard& board) { return board.position.to_position_state(); }

// The parts are taken as they are, unvalidated; the move history starts afresh.
void set_position_state(PyBoard& board, const PositionState& state) {
  board.position = Position::from_position_state(state);
}

}  // namespace

void add_board_position_state_members(ClassDef<PyBoard>& board) {
  board.method<"to_position_state($self)", &to_position_state>()
      .method<"set_position_state($self, state)", &set_position_state>();
}

}  // namespace tavlon::py
