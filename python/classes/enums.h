#pragma once

#include "binding/class_table.h"
#include "binding/error.h"
#include "types/game_result.h"
#include "types/repetition_state.h"

#include <Python.h>

#include <cstdint>

namespace tavlon::py {

// The kind of a move as the move classes report it.
enum class MoveType : std::uint8_t { Normal, Promotion, Drop };

template <>
struct PyClass<MoveType> {
  static constexpr const char* name = "MoveType";
  static constexpr bool read_only = true;
  static ClassRecord& record();
};

template <>
struct PyClass<RepetitionState> {
  static constexpr const char* name = "RepetitionState";
  static constexpr bool read_only = true;
  static ClassRecord& record();
};

template <>
struct PyClass<GameResult> {
  static constexpr const char* name = "GameResult";
  static constexpr bool read_only = true;
  static ClassRecord& record();
};

// The reader of every game-result argument: a GameResult, its value or its member name. Its
// messages carry no parameter name.
Result<GameResult> extract_game_result(PyObject* object);

}  // namespace tavlon::py
