#pragma once

#include <string_view>
#include <vector>

namespace tavlon {

// The lines a writer prints for a node's comment: split at line feeds, a carriage return ending
// a line dropped, each line trimmed of Unicode white space, blank lines left out.
std::vector<std::string_view> comment_lines(std::string_view comment);

}  // namespace tavlon
