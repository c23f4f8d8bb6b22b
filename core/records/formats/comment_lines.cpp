#include "records/formats/comment_lines.h"

#include "text/unicode.h"

namespace tavlon {

std::vector<std::string_view> comment_lines(std::string_view comment) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < comment.size()) {
    // A CRLF leaves an empty piece between its two bytes, which is dropped as blank.
    std::size_t end = comment.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = comment.size();
    const std::string_view line = trim_unicode_white_space(comment.substr(start, end - start));
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace tavlon
