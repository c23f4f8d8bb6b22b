#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "text/unicode.h"

namespace tavlon {

// Calls `visit` with each line every writer prints for a comment: split where a reader ends a
// line (CR, LF and CRLF), each line trimmed of Unicode white space, blank lines left out.
template <class Visit>
void for_each_comment_line(std::string_view comment, Visit&& visit) {
  // The next of each break, found by the library's fast search and found again once passed.
  std::size_t line_feed = comment.find('\n');
  std::size_t carriage_return = comment.find('\r');
  for (std::size_t start = 0; start < comment.size();) {
    if (line_feed < start) line_feed = comment.find('\n', start);
    if (carriage_return < start) carriage_return = comment.find('\r', start);
    const std::size_t end = std::min({line_feed, carriage_return, comment.size()});
    // A CRLF leaves an empty piece between its two bytes, which is dropped as blank.
    if (const std::string_view line = trim_unicode_white_space(comment.substr(start, end - start)); !line.empty()) {
      visit(line);
    }
    start = end + 1;
  }
}

// The lines of for_each_comment_line.
std::vector<std::string_view> comment_lines(std::string_view comment);

}  // namespace tavlon
