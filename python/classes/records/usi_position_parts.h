/*
 * Declares the class entry for UsiPositionParts and three functions that read a USI position
 * command from a string view, as a board, as its parts or as a string, each reporting failure
 * through its Result.
 */
#pragma once

#include "binding/class_table.h"
#include "binding/error.h"
#include "classes/board/board.h"
#include "records/formats/usi/usi_position.h"

#include <string>
#include <string_view>

namespace tavlon::py {

template <>
struct PyClass<UsiPositionParts> {
  static constexpr const char* name = "UsiPositionParts";
  static ClassRecord& record();
};

// The module functions over USI position commands.
Result<PyBoard> parse_usi_position(std::string_view position);
Result<UsiPositionParts> parse_usi_position_parts(std::string_view position);
Result<std::string> normalize_usi_position(std::string_view position);

}  // namespace tavlon::py
