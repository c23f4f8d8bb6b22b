#include "records/formats/jkf/jkf_header.h"

#include <limits>
#include <utility>

#include "records/formats/header_fields.h"
#include "records/formats/japanese_header_words.h"

namespace tavlon {

namespace {

// A value that is no text: a JSON integer below 2^32 is a maximum number of moves, anything
// else clears a standard value, the rule or the maximum, and leaves a time control as it was.
void read_jkf_header_non_text(RecordMetadata& metadata, const JapaneseHeaderWord& word, const Json& value) {
  switch (word.field) {
    case JapaneseHeaderField::Text: metadata.set(word.key, std::nullopt); break;
    case JapaneseHeaderField::ImpasseRule: metadata.impasse_rule.reset(); break;
    case JapaneseHeaderField::MaxMoves:
      metadata.max_moves.reset();
      if (value.is_number_unsigned() && value.get<uint64_t>() <= std::numeric_limits<uint32_t>::max()) {
        metadata.max_moves = static_cast<uint32_t>(value.get<uint64_t>());
      }
      break;
    case JapaneseHeaderField::TimeControl:
    case JapaneseHeaderField::BlackTimeControl:
    case JapaneseHeaderField::WhiteTimeControl: break;
  }
}

std::optional<std::string> attribute_text(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  // Parsed text is valid UTF-8, so printing it back cannot fail.
  return value.dump();
}

}  // namespace

Json jkf_header_to_json(const RecordMetadata& metadata) {
  // The custom attributes as the reader would read them: those read into fields fill the fields
  // the record lacks (fill_absent_fields), so that every key written reads back as it is.
  RecordMetadata read;
  for (const auto& [key, value] : metadata.attributes) {
    if (const JapaneseHeaderWord* word = find_japanese_header_word(key)) {
      read_japanese_header_text(read, *word, value);
    } else {
      read.set_attribute(key, value);
    }
  }
  RecordMetadata header = metadata;
  header.attributes = std::move(read.attributes);
  fill_absent_fields(header, std::move(read));

  Json json = Json::object();
  for (const JapaneseHeaderWord& word : JAPANESE_HEADER_WORDS) {
    // A text, as every header value of the format's schema (最大手数 too).
    if (auto text = japanese_header_text(header, word)) json[std::string(word.word)] = std::move(*text);
  }
  for (auto& [key, value] : header.attributes) json[key] = std::move(value);
  return json;
}

RecordMetadata jkf_header_from_json(const Json& header) {
  RecordMetadata metadata;
  for (const auto& [key, value] : header.items()) {
    if (const JapaneseHeaderWord* word = find_japanese_header_word(key)) {
      if (value.is_string()) {
        read_japanese_header_text(metadata, *word, value.get<std::string>());
      } else {
        read_jkf_header_non_text(metadata, *word, value);
      }
    } else if (auto text = attribute_text(value)) {
      metadata.set_attribute(key, std::move(*text));
    }
  }
  return metadata;
}

}  // namespace tavlon
