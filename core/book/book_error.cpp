#include "book/book_error.h"

#include "io/file_io.h"

#include <format>
#include <system_error>

namespace tavlon {

BookError BookError::io(int error_number) { return {Kind::Io, os_error_text(error_number)}; }

std::string BookError::message() const {
  switch (kind_) {
    case Kind::Io: return std::format("io error: {}", detail_);
    case Kind::InvalidFormat: return std::format("invalid book format: {}", detail_);
    case Kind::InvalidData: return std::format("invalid data: {}", detail_);
    case Kind::UnsupportedFeature: return std::format("unsupported feature: {}", detail_);
    case Kind::Cancelled: return "book operation cancelled";
  }
  return "book operation cancelled";
}

}  // namespace tavlon
