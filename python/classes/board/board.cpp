#include "classes/board/board.h"

#include "board/position/parser.h"
#include "records/formats/usi/usi_position.h"
#include "classes/pieces.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavlon::py {
namespace {

std::unexpected<Error> sfen_failure(const SfenError& error) { return fail(PyExc_ValueError, to_string(error)); }

Result<PyBoard> make_board(std::optional<std::string_view> sfen) {
  if (!sfen) return PyBoard{Position()};
  auto position = Position::from_sfen(*sfen);
  if (!position) return sfen_failure(position.error());
  return PyBoard{std::move(*position)};
}

// The copy carries the whole state stack, so it can undo and judge repetition like the source.
PyBoard copy_board(const PyBoard& board) { return board; }

void reset(PyBoard& board) { board.position.set_startpos(); }

// Parsed before anything changes, so a bad text leaves position and history as they were.
Result<void> set_sfen(PyBoard& board, std::string_view sfen) {
  auto state = parse_sfen(sfen);
  if (!state) return sfen_failure(state.error());
  board.position.set_from_state(*state);
  return {};
}

// The command's moves stay on the new state stack, so they can be undone and judged.
Result<void> set_usi_position(PyBoard& board, std::string_view position) {
  auto parsed = UsiPositionParts::parse(position);
  if (!parsed) return fail(PyExc_ValueError, to_string(parsed.error()));
  board.position = std::move(parsed->position);
  return {};
}

std::string to_sfen(const PyBoard& board) { return board.position.to_sfen(); }
Color turn(const PyBoard& board) { return board.position.side_to_move(); }
std::uint16_t game_ply(const PyBoard& board) { return board.position.game_ply(); }

}  // namespace

ClassRecord& PyClass<PyBoard>::record() {
  static ClassRecord record([] {
    ClassDef<PyBoard> board;
    board.constructor<"Board(sfen=None)", &make_board>()
        .method<"copy($self)", &copy_board>()
        .method<"__copy__($self)", &copy_board>()
        .method<"reset($self)", &reset>()
        .method<"set_sfen($self, sfen)", &set_sfen>()
        .method<"set_usi_position($self, position)", &set_usi_position>()
        .method<"to_sfen($self)", &to_sfen>()
        .property<"turn", &turn>()
        .property<"game_ply", &game_ply>();
    add_board_move_members(board);
    add_board_query_members(board);
    add_board_rule_members(board);
    add_board_encoding_members(board);
    add_board_text_members(board);
    add_board_position_state_members(board);
    return board.spec();
  }());
  return record;
}

}  // namespace tavlon::py
