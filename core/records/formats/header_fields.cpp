#include "records/formats/header_fields.h"

#include <charconv>
#include <utility>

namespace tavlon {

std::optional<uint32_t> parse_header_max_moves(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  uint32_t number = 0;
  // from_chars reads no sign into an unsigned number, and nothing from an empty text.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

void fill_absent_fields(RecordMetadata& header, RecordMetadata read) {
  for (std::size_t k = 0; k < RECORD_METADATA_KEY_NB; ++k) {
    const auto key = static_cast<RecordMetadataKey>(k);
    std::optional<std::string>& value = read.standard[k];
    if (!value) continue;
    if (!header.get(key)) {
      header.set(key, std::move(value));
    } else if (key == RecordMetadataKey::Comment) {
      header.append_comment(*value);
    }
  }
  if (!header.impasse_rule) header.impasse_rule = std::move(read.impasse_rule);
}

}  // namespace tavlon
