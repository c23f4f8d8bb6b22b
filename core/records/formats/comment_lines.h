#pragma once

#include <string_view>
#include <vector>

namespace tavlon {

// The lines every writer prints for a comment: split where a reader ends a line (CR, LF and
// CRLF), each line trimmed of Unicode white space, blank lines left out.
std::vector<std::string_view> comment_lines(std::string_view comment);

}  // namespace tavlon
