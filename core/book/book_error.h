#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tavlon {

// The error of every book reader, writer and builder. The message text of each kind is built
// in message(); Python raises it as ValueError "book error: {message}".
class BookError {
 public:
  enum class Kind : uint8_t { Io, InvalidFormat, InvalidData, UnsupportedFeature, Cancelled };

  // An operating-system failure, described by the error number.
  static BookError io(int error_number);
  // A failure of file access that has no error number ("failed to fill whole buffer").
  static BookError io_text(std::string text) { return {Kind::Io, std::move(text)}; }
  static BookError invalid_format(std::string_view text) { return {Kind::InvalidFormat, std::string(text)}; }
  static BookError invalid_data(std::string text) { return {Kind::InvalidData, std::move(text)}; }
  static BookError unsupported_feature(std::string_view text) {
    return {Kind::UnsupportedFeature, std::string(text)};
  }
  static BookError cancelled() { return {Kind::Cancelled, {}}; }

  Kind kind() const { return kind_; }
  // The kind's payload: the system's text, the fixed or built text; empty for Cancelled.
  const std::string& detail() const { return detail_; }
  // "io error: {}", "invalid book format: {}", "invalid data: {}", "unsupported feature: {}"
  // or "book operation cancelled".
  std::string message() const;

  friend bool operator==(const BookError&, const BookError&) = default;

 private:
  BookError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind_;
  std::string detail_;
};

template <class T>
using BookResult = std::expected<T, BookError>;

inline std::unexpected<BookError> book_failure(BookError error) { return std::unexpected(std::move(error)); }

// The system's description of an error number followed by " (os error N)".

}  // namespace tavlon
