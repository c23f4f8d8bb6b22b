/*
 * Names an undo failure by testing for NoStateInfo; any other value reads as StackUnderflow.
 */
#include "types/undo_error.h"

namespace tavlon {

std::string to_string(UndoError error) {
  return error == UndoError::NoStateInfo ? "NoStateInfo" : "StackUnderflow";
}

std::string debug_string(UndoError error) { return to_string(error); }

}  // namespace tavlon
