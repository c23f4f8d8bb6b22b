#include "records/formats/jkf/jkf_header.h"

#include <utility>

#include "records/formats/header_fields.h"
#include "records/formats/japanese_header_words.h"
#include "records/formats/parsed_header_fields.h"

namespace tavlon {

namespace {

// The text of a value: a text as it is, any other value as its JSON text; nothing for null.
std::optional<std::string> value_text(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  // Parsed text is valid UTF-8, so printing it back cannot fail.
  return value.dump();
}

}  // namespace

Json jkf_header_to_json(const RecordMetadata& metadata) {
  // The custom attributes as the reader would read them: those read into fields fill the fields
  // the record lacks (fill_absent_fields), so that every key written reads back as it is. The
  // texts kept for parsed fields are left to their lines (parsed_header_lines).
  RecordMetadata read;
  for (const auto& [key, value] : metadata.attributes) {
    if (is_kept_header_text(JKF_PARSED_HEADER_DIALECT, key)) continue;
    if (const JapaneseHeaderWord* word = find_japanese_header_word(key)) {
      read_japanese_header_text(read, *word, value);
    } else {
      read.set_attribute(key, value);
    }
  }
  RecordMetadata header = metadata;
  header.attributes = std::move(read.attributes);
  fill_absent_fields(header, std::move(read));

  const auto parsed = parsed_header_lines(metadata, JKF_PARSED_HEADER_DIALECT);
  Json json = Json::object();
  for (const JapaneseHeaderWord& word : JAPANESE_HEADER_WORDS) {
    // A text, as every header value of the format's schema (最大手数 too).
    if (auto text = japanese_header_text(header, word, parsed)) json[std::string(word.word)] = std::move(*text);
  }
  for (auto& [key, value] : header.attributes) json[key] = std::move(value);
  return json;
}

RecordMetadata jkf_header_from_json(const Json& header) {
  RecordMetadata metadata;
  for (const auto& [key, value] : header.items()) {
    const JapaneseHeaderWord* word = find_japanese_header_word(key);
    std::optional<std::string> text = value_text(value);
    if (word == nullptr) {
      if (text) metadata.set_attribute(key, std::move(*text));
    } else if (text) {
      read_japanese_header_text(metadata, *word, std::move(*text));
    } else if (word->field == JapaneseHeaderField::Text) {
      // Null clears what another spelling of the word gave (下手 beside 先手).
      metadata.set(word->key, std::nullopt);
    }
  }
  return metadata;
}

}  // namespace tavlon
