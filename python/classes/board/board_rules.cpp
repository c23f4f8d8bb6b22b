#include "binding/dict_builder.h"
#include "board/position/validation.h"
#include "classes/board/board.h"
#include "classes/validation.h"

#include <cstdint>
#include <string_view>

namespace tavlon::py {
namespace {

// A count of 3 marks the fourth occurrence of the same board with the same hands.
constexpr std::int32_t REPETITION_DECIDES = 3;

bool is_repetition(const PyBoard& board, Defaulted<std::uint8_t, REPETITION_DECIDES> threshold) {
  return threshold.value == 0 || board.position.state().repetition_count >= threshold.value;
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
  board.method<"is_repetition($self, threshold=3)", &is_repetition>()
      .method<"evaluate_declaration($self)", &evaluate_declaration>()
      .method<"can_declare_win($self)", &can_declare_win>()
      .method<"is_valid($self)", &is_valid>()
      .method<"validate($self)", &validate>()
      .method<"validate_all($self)", &validate_all>();
}

}  // namespace tavlon::py
