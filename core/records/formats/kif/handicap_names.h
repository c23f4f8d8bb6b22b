#pragma once

#include <optional>
#include <string_view>

namespace tavlon {

// The start SFEN of a KIF/KI2 手合割 name (平手 included), or nothing for a name outside the table.
std::optional<std::string_view> handicap_sfen_from_name(std::string_view name);

// The 手合割 name of a start SFEN, compared byte for byte; nothing for any other position (which
// the writers then draw as a diagram).
std::optional<std::string_view> handicap_name_from_sfen(std::string_view sfen);

}  // namespace tavlon
