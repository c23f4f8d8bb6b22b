#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "records/formats/csa/csa_error.h"
#include "records/special_move.h"
#include "types/color.h"

namespace tavlon {

// The terminal a statement beginning with "%" names, with its result seen from the side to
// move; no raw text. A name outside the table is an Unknown kind named by the statement without
// its leading percent signs.
SpecialMove parse_csa_special(std::string_view statement, Color side_to_move);

// The terminal line that reads back as the terminal's result with this side to move ("%TORYO";
// an Unknown kind's name with one leading "%", where it reads back as that name); nothing for a
// terminal CSA cannot name, such as a forfeit or a try-rule win. A name holding a line break
// would add lines to the text and is refused.
std::expected<std::optional<std::string>, CsaError> csa_terminal_line(const SpecialMove& special, Color side_to_move);

}  // namespace tavlon
