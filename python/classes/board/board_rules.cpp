#include "binding/dict_builder.h"
#include "board/movegen/legal.h"
#include "board/movegen/pseudo_legal.h"
#include "board/position/validation.h"
#include "classes/board/board.h"
#include "classes/enums.h"
#include "classes/move.h"
#include "classes/validation.h"
#include "mate/mate_in_one.h"

#include <cstdint>
#include <optional>
#include <ranges>
#include <string_view>

namespace tavlon::py {
namespace {

// The lists hold every move the rules allow, non-promotions included: perft over them gives the
// published counts.
void legal(const Position& position, MoveList& list) { generate_legal_moves(position, list); }

// Evasions when in check, else the non-evasions, with the reduced promotion choice (no pawn
// non-promotion into the zone, no bishop or rook non-promotion where promotion is possible);
// king safety and pins are not tested.
void pseudo_legal(const Position& position, MoveList& list) { generate_pseudo_legal_moves(position, list); }

using Generator = void (*)(const Position&, MoveList&);

// The list lives on the stack; the only allocations are the Python list and its moves.
template <Generator generate>
Result<Ref> moves(const PyBoard& board) {
  MoveList list;
  generate(board.position, list);
  return create_list(list);
}

// The same list with each move widened by the piece it leaves on its destination.
template <Generator generate>
Result<Ref> widened_moves(const PyBoard& board) {
  const Position& position = board.position;
  MoveList list;
  generate(position, list);
  return create_list(list | std::views::transform([&](Move move) { return position.move32_from_move(move); }));
}

bool is_mated(const PyBoard& board) { return tavlon::is_mated(board.position); }

std::optional<Move32> solve_mate_in_one(const PyBoard& board) { return tavlon::solve_mate_in_one(board.position); }

// A count of 3 marks the fourth occurrence of the same board with the same hands.
constexpr std::int32_t REPETITION_DECIDES = 3;

bool is_repetition(const PyBoard& board, Defaulted<std::uint8_t, REPETITION_DECIDES> threshold) {
  return threshold.value == 0 || board.position.state().repetition_count >= threshold.value;
}

// Superiority and inferiority count at once; a win, loss or draw only at the fourth occurrence.
RepetitionState repetition_state(const PyBoard& board) {
  const StateInfo& state = board.position.state();
  switch (state.repetition_state) {
    case RepetitionState::Superior:
    case RepetitionState::Inferior:
      return state.repetition_state;
    default:
      return state.repetition_count >= REPETITION_DECIDES ? state.repetition_state : RepetitionState::None;
  }
}

// Every board carries the entering-king rule None, under which nobody can declare.
bool can_declare_win(const PyBoard&) { return false; }

Result<Ref> evaluate_declaration(const PyBoard& board) {
  return DictBuilder()
      .set("rule", debug_string(board.position.impasse_rule()))
      .set("can_declare", false)
      .set("detail_type", std::string_view("NO_RULE"))
      .finish();
}

bool is_valid(const PyBoard& board) { return !tavlon::validate(board.position); }

Result<void> validate(const PyBoard& board) {
  if (auto issue = tavlon::validate(board.position)) return fail(PyExc_ValueError, to_string(*issue));
  return {};
}

ValidationReport validate_all(const PyBoard& board) { return {tavlon::validate_all(board.position)}; }

}  // namespace

void add_board_rule_members(ClassDef<PyBoard>& board) {
  board.method<"legal_moves($self)", &moves<&legal>>()
      .method<"legal_moves_full($self)", &widened_moves<&legal>>()
      .method<"pseudo_legal_moves($self)", &moves<&pseudo_legal>>()
      .method<"pseudo_legal_moves_full($self)", &widened_moves<&pseudo_legal>>()
      .method<"is_repetition($self, threshold=3)", &is_repetition>()
      .method<"repetition_state($self)", &repetition_state>()
      .method<"evaluate_declaration($self)", &evaluate_declaration>()
      .method<"can_declare_win($self)", &can_declare_win>()
      .method<"solve_mate_in_one($self)", &solve_mate_in_one>()
      .method<"is_mated($self)", &is_mated>()
      .method<"is_valid($self)", &is_valid>()
      .method<"validate($self)", &validate>()
      .method<"validate_all($self)", &validate_all>();
}

}  // namespace tavlon::py
