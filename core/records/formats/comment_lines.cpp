#include "records/formats/comment_lines.h"

namespace tavlon {

std::vector<std::string_view> comment_lines(std::string_view comment) {
  std::vector<std::string_view> lines;
  for_each_comment_line(comment, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

}  // namespace tavlon
