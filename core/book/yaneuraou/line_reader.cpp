#include "book/yaneuraou/line_reader.h"

#include <cstring>

namespace tavlon {

BookResult<bool> LineReader::next(std::string& line) {
  line.clear();
  for (;;) {
    if (begin_ == end_) {
      BookResult<std::size_t> got = file_.read_some(buffer_.data(), buffer_.size());
      if (!got) return book_failure(std::move(got.error()));
      if (*got == 0) return !line.empty();
      begin_ = 0;
      end_ = *got;
    }
    const char* start = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    const void* found = std::memchr(start, '\n', available);
    const std::size_t taken = found == nullptr ? available : static_cast<const char*>(found) - start + 1;
    line.append(start, taken);
    begin_ += taken;
    position_ += taken;
    if (found != nullptr) return true;
  }
}

}  // namespace tavlon
