#pragma once

#include <optional>
#include <string_view>

#include "board/position/handicap_preset.h"

namespace tavlon {

// The start SFEN of a KIF/KI2 手合割 name (平手 included), or nothing for a name outside the table.
std::optional<std::string_view> handicap_sfen_from_name(std::string_view name);

// The 手合割 name of a preset; nothing for a preset the format does not name (the empty board,
// None), which the writers then draw as a diagram.
std::optional<std::string_view> handicap_name(HandicapPreset preset);

}  // namespace tavlon
