#include "book/yaneuraou/line_reader.h"

#include <algorithm>
#include <cstring>

namespace tavlon {

BookResult<bool> LineReader::next(std::string& line) {
  line.clear();
  for (;;) {
    if (begin_ == end_) {
      BookResult<std::size_t> got = file_.read_some(buffer_.data(), buffer_.size());
      if (!got) return book_failure(std::move(got.error()));
      if (*got == 0) {
        if (line.empty()) return false;
        ++lines_read_;
        return true;
      }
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
    if (found != nullptr) {
      ++lines_read_;
      return true;
    }
  }
}

BookResult<std::uint64_t> LineReader::line_number_in_file() {
  if (start_ == 0) return lines_read_;
  // The buffer holds what the file gave after `position_`: reading resumes past it.
  const std::uint64_t resume = position_ + (end_ - begin_);
  std::array<char, 8192> block;
  std::uint64_t line_ends = 0;
  BookResult<void> sought = file_.seek(0);
  if (!sought) return book_failure(std::move(sought.error()));
  for (std::uint64_t counted = 0; counted < start_;) {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), start_ - counted));
    BookResult<std::size_t> got = file_.read_some(block.data(), wanted);
    if (!got) return book_failure(std::move(got.error()));
    if (*got == 0) break;
    line_ends += static_cast<std::uint64_t>(std::count(block.data(), block.data() + *got, '\n'));
    counted += *got;
  }
  sought = file_.seek(resume);
  if (!sought) return book_failure(std::move(sought.error()));
  return line_ends + lines_read_;
}

}  // namespace tavlon
