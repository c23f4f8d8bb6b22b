#pragma once

#include <cstdint>
#include <string>

#include "types/text_form.h"

namespace tavlon {

// Why taking a move back failed.
enum class UndoError : uint8_t { NoStateInfo, StackUnderflow };

// The text of each kind is its name, in both the Display and the Debug form.
std::string to_string(UndoError error);
std::string debug_string(UndoError error);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::UndoError> : tavlon::ValueFormatter<tavlon::UndoError> {};
