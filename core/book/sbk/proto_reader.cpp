/*
 * Supplies the bytes for the protobuf templates in the header, from memory or from a file. The
 * file source keeps its unread bytes between begin_ and end_ of its buffer, while consumed_ counts
 * what the caller has taken or skipped, so the file's own offset runs ahead of consumed_ by the
 * buffered bytes.
 */
#include "book/sbk/proto_reader.h"

#include <algorithm>

namespace tavlon {

namespace {

std::unexpected<BookError> truncated_protobuf() { return book_failure(BookError::invalid_format("truncated protobuf")); }

}  // namespace

BookResult<std::uint8_t> BufferProtoSource::read_byte() {
  if (pos_ >= data_.size()) return truncated_protobuf();
  return static_cast<std::uint8_t>(data_[pos_++]);
}

std::string_view BufferProtoSource::take_view(std::uint64_t count) {
  // The view points into the source's data and copies nothing, so it is valid only as long as
  // those bytes are.
  const std::string_view bytes = data_.substr(pos_, static_cast<std::size_t>(count));
  pos_ += bytes.size();
  return bytes;
}

BookResult<std::string> BufferProtoSource::take(std::uint64_t count) { return std::string(take_view(count)); }

BookResult<void> FileProtoSource::refill_if_empty() {
  if (begin_ != end_) return {};
  BookResult<std::size_t> got = file_.read_some(buffer_.data(), buffer_.size());
  if (!got) return book_failure(std::move(got.error()));
  if (*got == 0) return truncated_protobuf();
  begin_ = 0;
  end_ = *got;
  return {};
}

BookResult<std::uint8_t> FileProtoSource::read_byte() {
  // One more byte would wrap the count to 0 and upset the limit checks built on position().
  if (consumed_ == std::numeric_limits<std::uint64_t>::max()) {
    return book_failure(BookError::invalid_format("protobuf position overflow"));
  }
  if (BookResult<void> filled = refill_if_empty(); !filled) return book_failure(std::move(filled.error()));
  ++consumed_;
  return static_cast<std::uint8_t>(buffer_[begin_++]);
}

BookResult<void> FileProtoSource::advance(std::uint64_t count) {
  const std::size_t buffered = end_ - begin_;
  if (count <= buffered) {
    begin_ += static_cast<std::size_t>(count);
  } else {
    // The file offset already stands after the buffered block, so only the rest is sought: with
    // 100 bytes buffered, advancing by 300 drops the buffer and seeks 200 further.
    const std::uint64_t missing = count - buffered;
    // seek_relative takes a signed distance, and a larger count would turn negative in the cast.
    if (missing > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return book_failure(BookError::invalid_format("protobuf length is too large"));
    }
    begin_ = end_ = 0;
    if (BookResult<void> sought = file_.seek_relative(static_cast<std::int64_t>(missing)); !sought) return sought;
  }
  consumed_ += count;
  return {};
}

// Callers check the count against the file size first, so the text is never larger than the
// file; a file that has shrunk since ends the read with "truncated protobuf".
BookResult<std::string> FileProtoSource::take(std::uint64_t count) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(count));
  while (bytes.size() < count) {
    if (BookResult<void> filled = refill_if_empty(); !filled) return book_failure(std::move(filled.error()));
    // Takes the smaller of what is buffered and what is still wanted, so a text may span several
    // blocks and bytes after it stay buffered.
    const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(end_ - begin_, count - bytes.size()));
    bytes.append(buffer_.data() + begin_, part);
    begin_ += part;
    consumed_ += part;
  }
  return bytes;
}

}  // namespace tavlon
