/*
 * Puts an LF between comments only, so the first one starts without it.
 */
#include "book/yaneuraou/book_entry.h"

namespace tavlon {

void YaneuraOuBookEntry::append_comment(std::string_view text) {
  if (text.empty()) return;
  std::string& target = moves.empty() ? comment : moves.back().comment;
  if (!target.empty()) target += '\n';
  target += text;
}

}  // namespace tavlon
