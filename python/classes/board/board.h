#pragma once

#include "binding/class_def.h"
#include "board/position/position.h"

namespace tavlon::py {

// The native value of a Board: one position with its whole state stack, kept inside the Python
// object so that a board costs one allocation besides its first state block. Messages name the
// type "tavlon::PyBoard".
struct PyBoard {
  Position position;
};

// A board belongs to the thread that made it: every member checks the caller's thread first.
template <>
struct PyClass<PyBoard> {
  static constexpr const char* name = "Board";
  static constexpr bool unsendable = true;
  static ClassRecord& record();
};

// Board's members are declared by concern, one file each; board.cpp builds the class from them
// in this order. A new concern adds a file python/classes/board/board_<concern>.cpp defining
//   void add_board_<concern>_members(ClassDef<PyBoard>& board) { board.method<"...", &fn>()...; }
// declares it here and calls it from PyClass<PyBoard>::record().
void add_board_move_members(ClassDef<PyBoard>& board);
void add_board_query_members(ClassDef<PyBoard>& board);
void add_board_rule_members(ClassDef<PyBoard>& board);
void add_board_encoding_members(ClassDef<PyBoard>& board);
void add_board_text_members(ClassDef<PyBoard>& board);
void add_board_position_state_members(ClassDef<PyBoard>& board);

}  // namespace tavlon::py
