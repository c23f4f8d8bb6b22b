#pragma once

// The four text formats as rows of a table, each a writer and a reader giving the format's
// message on failure, so that one case can be run through every format.

#include <array>
#include <expected>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "records/formats/csa/csa_record.h"
#include "records/formats/jkf/jkf_record.h"
#include "records/formats/kif/ki2_reader.h"
#include "records/formats/kif/ki2_writer.h"
#include "records/formats/kif/kif_reader.h"
#include "records/formats/kif/kif_writer.h"
#include "records/record.h"

namespace tavlon::test_records {

struct TextFormat {
  std::string_view name;
  std::expected<std::string, std::string> (*write)(const Record&);
  std::expected<Record, std::string> (*read)(std::string_view);
  friend void PrintTo(const TextFormat& format, std::ostream* os) { *os << format.name; }
};

template <class T, class Error>
std::expected<T, std::string> with_message(std::expected<T, Error> result) {
  if (!result) return std::unexpected(to_string(result.error()));
  return std::move(*result);
}

inline constexpr std::array<TextFormat, 4> TEXT_FORMATS{{
    {"KIF", [](const Record& r) { return with_message(record_to_kif(r)); },
     [](std::string_view text) { return with_message(record_from_kif(text)); }},
    {"KI2", [](const Record& r) { return with_message(record_to_ki2(r)); },
     [](std::string_view text) { return with_message(record_from_ki2(text)); }},
    {"CSA", [](const Record& r) { return with_message(to_csa(r)); },
     [](std::string_view text) { return with_message(from_csa_str(text)); }},
    {"JKF", [](const Record& r) { return with_message(to_jkf(r)); },
     [](std::string_view text) { return with_message(from_jkf_str(text)); }},
}};

}  // namespace tavlon::test_records
