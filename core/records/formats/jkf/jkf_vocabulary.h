#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "board/position/handicap_preset.h"
#include "records/special_move.h"
#include "types/color.h"
#include "types/piece.h"

namespace tavlon {

// The piece type of a kind code: the CSA piece codes, and "GY" for the king too; exact match.
std::optional<PieceType> piece_type_from_code(std::string_view code);

// The preset name of a standard start position ("HIRATE", "KY_R", "7_L", ...); empty for a
// position that has none.
std::string_view jkf_preset_name(HandicapPreset preset);
// The position a preset name stands for; nothing for "OTHER" and every unknown name.
std::optional<HandicapPreset> jkf_preset_from_name(std::string_view name);

// The terminal a `special` text names (ASCII case ignored), with its result seen from the side
// to move; an unknown name is an Unknown kind keeping the text as written. The raw text is the
// text as written.
SpecialMove jkf_special_from_name(std::string_view name, Color side_to_move);
// The name the writer gives a terminal by the writers' rule (name_terminal), one that reads back
// as its result with this side to move: the table's, or an Unknown kind's name in upper case
// where that reads back as an Unknown kind of the upper-cased name; nothing for a terminal JKF
// cannot name, such as a forfeit or a try-rule win, unless it stands beside variations and is
// written as CHUDAN.
std::optional<std::string> jkf_special_name(const SpecialMove& special, Color side_to_move, bool interrupt_when_unnamed);

}  // namespace tavlon
