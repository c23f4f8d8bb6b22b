#pragma once

#include <string>
#include <vector>

#include "board/position/position.h"

namespace tavlon {

// Appends the twelve CSA position lines: P1 to P9 (files 9 to 1, " * " for an empty square),
// "P+" and "P-" with each held piece as "00" and its code, then "+" or "-" for the side to move.
void to_csa(const Position& position, std::vector<std::string>& lines);

}  // namespace tavlon
