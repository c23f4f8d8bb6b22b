#include "text/utf8_validation.h"

#include "types/text_form.h"

namespace tavlon {

namespace {

constexpr bool in(unsigned char byte, unsigned lo, unsigned hi) { return byte >= lo && byte <= hi; }

// The allowed range of the second byte after each lead byte; the later bytes are plain
// continuation bytes.
struct SecondByteRange {
  unsigned lo;
  unsigned hi;
};

constexpr SecondByteRange second_byte_range(unsigned char lead) {
  switch (lead) {
    case 0xE0: return {0xA0, 0xBF};
    case 0xED: return {0x80, 0x9F};
    case 0xF0: return {0x90, 0xBF};
    case 0xF4: return {0x80, 0x8F};
    default: return {0x80, 0xBF};
  }
}

constexpr std::size_t sequence_width(unsigned char lead) {
  if (in(lead, 0xC2, 0xDF)) return 2;
  if (in(lead, 0xE0, 0xEF)) return 3;
  if (in(lead, 0xF0, 0xF4)) return 4;
  return 0;
}

}  // namespace

std::optional<Utf8Failure> find_utf8_failure(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    if (lead < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t width = sequence_width(lead);
    if (width == 0) return Utf8Failure{pos, 1};
    for (std::size_t i = 1; i < width; ++i) {
      if (pos + i >= bytes.size()) return Utf8Failure{pos, std::nullopt};
      const auto byte = static_cast<unsigned char>(bytes[pos + i]);
      const SecondByteRange range = i == 1 ? second_byte_range(lead) : SecondByteRange{0x80, 0xBF};
      if (!in(byte, range.lo, range.hi)) return Utf8Failure{pos, i};
    }
    pos += width;
  }
  return std::nullopt;
}

std::string to_string(const Utf8Failure& failure) {
  if (!failure.length) return format_text("incomplete utf-8 byte sequence from index {}", failure.index);
  return format_text("invalid utf-8 sequence of {} bytes from index {}", *failure.length, failure.index);
}

}  // namespace tavlon
