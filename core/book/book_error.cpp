/*
 * Builds the text of book errors: io turns an error number into the system's wording at once, and
 * message puts the prefix of the error's kind before the stored detail.
 */
#include "book/book_error.h"

#include "io/file_io.h"
#include "types/text_form.h"

#include <system_error>

namespace tavlon {

BookError BookError::io(int error_number) { return {Kind::Io, os_error_text(error_number)}; }

std::string BookError::message() const {
  switch (kind_) {
    case Kind::Io: return format_text("io error: {}", detail_);
    case Kind::InvalidFormat: return format_text("invalid book format: {}", detail_);
    case Kind::InvalidData: return format_text("invalid data: {}", detail_);
    case Kind::UnsupportedFeature: return format_text("unsupported feature: {}", detail_);
    case Kind::Cancelled: return "book operation cancelled";
  }
  // Reached only when kind_ holds none of the named values.
  return "book operation cancelled";
}

}  // namespace tavlon
